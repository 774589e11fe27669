// A test send from the real window to display-sim, the virtual customer display.
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "admin/qt/locale_clock.h"
#include "tests/admin/qt/main_window_fixture.h"
#include "tests/support/display_sim_process.h"

using namespace gui_testing;

namespace {
class DisplaySimTest : public WindowTest {};
}  // namespace

TEST_F(DisplaySimTest, SendShowsTheTextOnTheDisplayAndLogsInGreen) {
  if (!std::filesystem::exists(testing_support::BinDir() + "/display-sim")) GTEST_SKIP() << "display-sim not built";
  testing_support::TempDir simDir;
  testing_support::DisplaySimProcess sim({"--pty", simDir.File("display"), "--baud", "9600"}, simDir.Path());
  ASSERT_TRUE(sim.Started());
  WriteSettings("[VORLANCD0]\r\nfNum=5\r\nfIsComPort=1\r\nfComBaudRate=9600\r\nfComPortName=" + sim.Address() + "\r\n");
  auto w = ShownWindow();

  QTest::mouseClick(w->Button5, Qt::LeftButton);
  const auto frames = sim.WaitForFrames(1);
  ASSERT_GE(frames.size(), 1u) << sim.LogText();
  EXPECT_EQ(frames.back().row1, "     Товар тест     ");
  EXPECT_EQ(frames.back().row2, "1х2.34        567.89");

  const auto lines = LogLines(w->RichEdit1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].color, QColor(128, 128, 128));
  EXPECT_TRUE(lines[0].text.startsWith(admin::ShortDateText(QDate::currentDate()))) << lines[0].text.toStdString();
  EXPECT_EQ(lines[1].text, Q(" Строка отправлена на Индикатор."));
  EXPECT_EQ(lines[1].color, QColor(0, 128, 0));
}
