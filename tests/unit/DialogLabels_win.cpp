// Every dialog resource linked into this binary (the program's own from
// res/skiv.rc, and the framework tests' one), made in-process as the program makes
// it: each static text, check box, radio button and push button label must fit its
// control in the font the dialog is drawn with. A label that does not fit is cut
// off or wraps out of sight, and the dialog's size is fixed in dialog units that
// follow the font, so this is where a font that measures wrong shows first.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "batch/BatchDialogValues.h"
#include "core/Margins.h"
#include "res/resource.h"

namespace {

std::string Utf8(const std::wstring& str) {
    if (str.empty()) return std::string();
    int n = ::WideCharToMultiByte(CP_UTF8, 0, str.c_str(), static_cast<int>(str.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, str.c_str(), static_cast<int>(str.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring WindowText(HWND hWnd) {
    wchar_t sz[1024] = L"";
    ::GetWindowTextW(hWnd, sz, 1024);
    return sz;
}

std::wstring ClassOf(HWND hWnd) {
    wchar_t sz[64] = L"";
    ::GetClassNameW(hWnd, sz, 64);
    return sz;
}

// How a control lays out its label.
enum class ELabel {
    kNone,        // no text label (edits, lists, icons, group boxes, spins)
    kStatic,      // a static text: DrawText in the client area
    kPushButton,  // text centred inside the button's frame
    kCheck,       // check box or radio button: text to the right of the glyph
};

ELabel LabelKind(HWND hCtl) {
    const LONG style = ::GetWindowLongW(hCtl, GWL_STYLE);
    const std::wstring strClass = ClassOf(hCtl);
    if (_wcsicmp(strClass.c_str(), L"Static") == 0) {
        switch (style & SS_TYPEMASK) {
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT:
        case SS_SIMPLE:
        case SS_LEFTNOWORDWRAP: return ELabel::kStatic;
        default: return ELabel::kNone;
        }
    }
    if (_wcsicmp(strClass.c_str(), L"Button") == 0) {
        if (style & BS_PUSHLIKE) return ELabel::kPushButton;
        switch (style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON: return ELabel::kPushButton;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
        case BS_3STATE:
        case BS_AUTO3STATE: return ELabel::kCheck;
        default: return ELabel::kNone;
        }
    }
    return ELabel::kNone;
}

// The DrawText flags the control draws its label with.
UINT DrawFlags(HWND hCtl, ELabel kind) {
    const LONG style = ::GetWindowLongW(hCtl, GWL_STYLE);
    if (kind == ELabel::kStatic) {
        const LONG type = style & SS_TYPEMASK;
        UINT flags = DT_EXPANDTABS;
        flags |= (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) ? DT_SINGLELINE : DT_WORDBREAK;
        if (style & SS_NOPREFIX) flags |= DT_NOPREFIX;
        return flags;
    }
    return (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
}

// The room the label has: a static its whole client area; a push button what is
// inside its frame and the default button's extra line (three pixels a side); a
// check box or radio button what is right of the glyph and the gap after it
// (half a digit's width, as the button control spaces it).
SIZE LabelRoom(HWND hCtl, ELabel kind, HDC hdc) {
    RECT rc;
    ::GetClientRect(hCtl, &rc);
    SIZE room = {rc.right - rc.left, rc.bottom - rc.top};
    if (kind == ELabel::kPushButton) {
        const int nInset = ::GetSystemMetrics(SM_CXEDGE) + 1;
        room.cx -= 2 * nInset;
        room.cy -= 2 * nInset;
    } else if (kind == ELabel::kCheck) {
        INT nDigit = 0;
        ::GetCharWidth32W(hdc, L'0', L'0', &nDigit);
        room.cx -= ::GetSystemMetrics(SM_CXMENUCHECK) + nDigit / 2;
    }
    return room;
}

// One label measured in its control's font.
struct CLabelFit {
    int nId = 0;
    std::wstring strText;
    SIZE needed = {0, 0};
    SIZE room = {0, 0};
    std::wstring strFace;   // the face the dialog asks for
    std::wstring strDrawn;  // the face the device context was given
    int nFontHeight = 0;

    bool Fits() const { return needed.cx <= room.cx && needed.cy <= room.cy; }
};

CLabelFit Measure(HWND hCtl, ELabel kind) {
    CLabelFit fit;
    fit.nId = ::GetDlgCtrlID(hCtl);
    fit.strText = WindowText(hCtl);
    HFONT hFont = reinterpret_cast<HFONT>(::SendMessageW(hCtl, WM_GETFONT, 0, 0));
    if (!hFont) hFont = reinterpret_cast<HFONT>(::SendMessageW(::GetParent(hCtl), WM_GETFONT, 0, 0));
    LOGFONTW lf = {};
    if (hFont) ::GetObjectW(hFont, sizeof(lf), &lf);
    fit.strFace = lf.lfFaceName;
    fit.nFontHeight = lf.lfHeight;

    HDC hdc = ::GetDC(hCtl);
    HGDIOBJ hOld = hFont ? ::SelectObject(hdc, hFont) : nullptr;
    wchar_t szFace[LF_FACESIZE] = L"";
    ::GetTextFaceW(hdc, LF_FACESIZE, szFace);
    fit.strDrawn = szFace;
    fit.room = LabelRoom(hCtl, kind, hdc);
    // With DT_CALCRECT a word-wrapped text keeps the given width and grows in
    // height; a line that cannot be broken makes the rectangle wider.
    RECT rc = {0, 0, std::max<LONG>(fit.room.cx, 1), 0};
    ::DrawTextW(hdc, fit.strText.c_str(), -1, &rc, DrawFlags(hCtl, kind) | DT_CALCRECT);
    fit.needed = {rc.right - rc.left, rc.bottom - rc.top};
    if (hOld) ::SelectObject(hdc, hOld);
    ::ReleaseDC(hCtl, hdc);
    return fit;
}

BOOL CALLBACK CollectDialog(HMODULE, LPCWSTR, LPWSTR pszName, LONG_PTR lParam) {
    if (IS_INTRESOURCE(pszName))
        reinterpret_cast<std::vector<int>*>(lParam)->push_back(static_cast<int>(reinterpret_cast<ULONG_PTR>(pszName)));
    return TRUE;
}

std::vector<int> DialogResources() {
    std::vector<int> ids;
    ::EnumResourceNamesW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(5) /* RT_DIALOG */, &CollectDialog,
                         reinterpret_cast<LONG_PTR>(&ids));
    std::sort(ids.begin(), ids.end());
    return ids;
}

INT_PTR CALLBACK QuietDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

BOOL CALLBACK CollectChild(HWND hWnd, LPARAM lParam) {
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
    return TRUE;
}

class DialogLabels : public ::testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&icc);
    }
};

TEST_F(DialogLabels, EveryLabelFitsItsControlInTheDialogFont) {
    std::vector<int> measured;  // dialogs with at least one label
    for (int nDialog : DialogResources()) {
        HWND hDlg =
            ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(nDialog), nullptr, &QuietDialogProc, 0);
        if (!hDlg) {
            ADD_FAILURE() << "dialog " << nDialog << " could not be made (error " << ::GetLastError() << ")";
            continue;
        }
        const std::string strCaption = Utf8(WindowText(hDlg));
        std::vector<HWND> children;
        ::EnumChildWindows(hDlg, &CollectChild, reinterpret_cast<LPARAM>(&children));
        for (HWND hCtl : children) {
            const ELabel kind = LabelKind(hCtl);
            if (kind == ELabel::kNone || WindowText(hCtl).empty()) continue;
            if (measured.empty() || measured.back() != nDialog) measured.push_back(nDialog);
            const CLabelFit fit = Measure(hCtl, kind);
            EXPECT_TRUE(fit.Fits()) << "dialog " << nDialog << " \"" << strCaption << "\", control " << fit.nId << " \""
                                    << Utf8(fit.strText) << "\" needs " << fit.needed.cx << " x " << fit.needed.cy
                                    << " px and has " << fit.room.cx << " x " << fit.room.cy << " (font \""
                                    << Utf8(fit.strFace) << "\" " << fit.nFontHeight << ", drawn with \""
                                    << Utf8(fit.strDrawn) << "\")";
        }
        ::DestroyWindow(hDlg);
    }
    // The enumeration itself must have found the program's dialogs.
    for (int nDialog : {IDD_ABOUTBOX, IDD_SELECT_RANGE, IDD_MARGIN_COLOR, IDD_BATCH, IDD_BATCH_CONDITION, IDD_BATCH_RUN,
                        IDD_OVERWRITE})
        EXPECT_NE(std::find(measured.begin(), measured.end(), nDialog), measured.end())
            << "no label of dialog " << nDialog << " was measured";
}

// The labels the program fills when a dialog opens, with the longest text each
// can get: the tolerance's range, and the batch dialog's margin rule for every
// corner with the largest tolerance.
TEST_F(DialogLabels, LabelsFilledAtRunTimeFitWithTheirLongestTexts) {
    struct CRunTimeLabel {
        int nDialog, nId;
        std::string strText;
    };
    std::vector<CRunTimeLabel> labels = {
        {IDD_MARGIN_COLOR, IDC_MARGIN_TOLERANCE_RANGE, ColorToleranceRangeText()},
        {IDD_BATCH_CONDITION, IDC_CONDITION_TOLERANCE_RANGE, ColorToleranceRangeText()}};
    for (int32_t nCorner = 0; nCorner < 4; ++nCorner)
        labels.push_back({IDD_BATCH, IDC_BATCH_MARGIN_RULE, BatchMarginRuleText(nCorner, kMaxColorTolerance)});
    for (const CRunTimeLabel& label : labels) {
        HWND hDlg = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(label.nDialog), nullptr,
                                         &QuietDialogProc, 0);
        ASSERT_NE(hDlg, nullptr) << label.nDialog;
        HWND hCtl = ::GetDlgItem(hDlg, label.nId);
        ASSERT_NE(hCtl, nullptr) << label.nDialog << " " << label.nId;
        ::SetWindowTextA(hCtl, label.strText.c_str());
        const CLabelFit fit = Measure(hCtl, LabelKind(hCtl));
        EXPECT_TRUE(fit.Fits()) << "dialog " << label.nDialog << ", control " << label.nId << " \"" << Utf8(fit.strText)
                                << "\" needs " << fit.needed.cx << " x " << fit.needed.cy << " px and has "
                                << fit.room.cx << " x " << fit.room.cy;
        ::DestroyWindow(hDlg);
    }
}

}  // namespace
