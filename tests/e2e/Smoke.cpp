// skiv starts, shows its main window and ends cleanly when the window is closed.
#include "tests/e2e/Driver.h"

namespace e2e {
namespace {

bool EndsWith(const std::string& str, const std::string& strEnd) {
    return str.size() >= strEnd.size() && str.compare(str.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
}

TEST_F(SkivTest, StartsAndClosesWithExitCodeZero) {
    ASSERT_TRUE(m_skiv.Start("", Temp().Path()));
    std::string strCaption = m_skiv.Caption();
    EXPECT_TRUE(strCaption == "skiv" || EndsWith(strCaption, " - skiv")) << strCaption;
    EXPECT_TRUE(IsWindowVisible(m_skiv.Frame()));
    EXPECT_TRUE(m_skiv.ExpectNoDialog());
    EXPECT_TRUE(m_skiv.CloseAndExpectExit(0));
}

}  // namespace
}  // namespace e2e
