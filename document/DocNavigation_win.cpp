// Next and previous file: the picture files of the working folder in name order,
// listed anew at every step.
#include "document/BMPSkivDoc.h"

#include <windows.h>

#include <vector>

#include "folder/FolderNavigation.h"
#include "folder/OpenFilter.h"
#include "settings/Settings.h"

void CBMPSkivDoc::OnFileNext() { StepFolder(true); }

void CBMPSkivDoc::OnFilePrev() { StepFolder(false); }

void CBMPSkivDoc::StepFolder(bool bNext) {
    // A held key queues repeats while a picture is read; one step per return of
    // the program to idle swallows them.
    if (!m_host.TakeIdleNote()) return;

    const std::string strFolder = m_settings.m_szCurrentDirectory;
    const std::string strPatternText = FilterPatternText(m_strOpenFilter, m_settings.m_nLoadFilterIndex);
    std::vector<CFolderEntry> entries;
    ListFolder(strFolder, entries);
    const std::vector<std::string> names = BuildNameList(entries, strPatternText);

    const CNavigationChoice choice = ChooseNeighbour(names, m_strPathName, bNext);
    switch (choice.nOutcome) {
    case CNavigationChoice::kNoFiles: Ask(choice.pszMessage, MB_OK); return;
    case CNavigationChoice::kAskWrap:
        if (Ask(choice.pszMessage, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return;
        break;
    case CNavigationChoice::kOpen: break;
    }
    if (choice.nTarget >= names.size()) return;

    const std::string strPath = JoinFolderPath(strFolder, names[choice.nTarget]);
    LoadPicture(strPath.c_str(), FALSE);
    // Also after a failed read, so the next step goes on from this file.
    SetPathName(strPath.c_str(), false);
    UpdateAllViews(nullptr);
}
