/*
 * Tests the ui layer's scripted test mode and its geometry helpers. In test mode each box, input
 * box, file dialog and other dialog is recorded in shown() and answered from answers queued
 * beforehand; an unanswered one takes the cancelling or negative choice. The Twips tests check the
 * 15-twips-per-pixel conversion, control placement, and how rectangles and windows are kept within
 * a screen area. The last test checks that an exception escaping an event handler is shown and the
 * program goes on.
 */
#include "platform/convert/convert.h"
#include "platform/db/error.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <gtest/gtest.h>

class DialogScript : public ::testing::Test {
protected:
    // Each test starts in test mode and leaves it afterwards, so no test here runs a real dialog.
    void SetUp() override { ui::testing::enable(); }
    void TearDown() override { ui::testing::disable(); }
};

TEST_F(DialogScript, AnswersComeInOrderAndEveryBoxIsRecorded)
{
    // Yes goes to askYesNo and No to msgBox in the order queued, and the queued text to inputBox.
    ui::testing::answer(ui::Answer::Yes);
    ui::testing::answer(ui::Answer::No);
    ui::testing::answerInput(QStringLiteral("2003-7"));
    EXPECT_TRUE(ui::askYesNo(QStringLiteral("继续吗？")));
    EXPECT_EQ(ui::msgBox(QStringLiteral("再问"), ui::Buttons::YesNo, ui::Icon::Question), ui::Answer::No);
    EXPECT_EQ(ui::inputBox(QStringLiteral("月份："), QStringLiteral("复制"), QStringLiteral("2003-6")),
              QStringLiteral("2003-7"));
    ASSERT_EQ(ui::testing::shown().size(), 3u);
    // A box given no title gets the application's default title.
    EXPECT_EQ(ui::testing::shown()[0].title, QStringLiteral("Tevrano"));
    EXPECT_EQ(ui::testing::shown()[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(ui::testing::shown()[2].kind, ui::testing::Shown::Input);
    EXPECT_EQ(ui::testing::shown()[2].title, QStringLiteral("复制"));
    EXPECT_EQ(ui::testing::shown()[2].proposed, QStringLiteral("2003-6"));
}

// Another layer's dialog (the print dialog) is never run in test mode: it is recorded and answered.
TEST_F(DialogScript, OtherDialogsAreAnsweredFromTheScript)
{
    int runs = 0;
    auto show = [&runs] {
        ++runs;
        return true;
    };
    ui::testing::answer(ui::Answer::Ok);
    ui::testing::answer(ui::Answer::Cancel);
    EXPECT_TRUE(ui::runDialog(QStringLiteral("打印"), show));
    EXPECT_FALSE(ui::runDialog(QStringLiteral("打印"), show));
    EXPECT_FALSE(ui::runDialog(QStringLiteral("打印"), show)) << "unanswered, it is cancelled";
    // runs stays 0 because in test mode the show function is never called.
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(ui::testing::shown().size(), 3u);
    EXPECT_EQ(ui::testing::shown()[0].kind, ui::testing::Shown::Dialog);
    EXPECT_EQ(ui::testing::shown()[0].title, QStringLiteral("打印"));

    ui::testing::disable();
    // After disable the same call runs show and returns its true.
    EXPECT_TRUE(ui::runDialog(QStringLiteral("打印"), show));
    EXPECT_EQ(runs, 1) << "outside test mode the dialog itself decides";
}

TEST_F(DialogScript, OpenFileDialogsTakeTheQueuedFileNames)
{
    ui::testing::answerFile(QStringLiteral("/tmp/a.jpg"));
    ui::testing::answerFile(QString());
    // File dialogs pass over the queued Ok, which is still there for the msgBox at the end.
    ui::testing::answer(ui::Answer::Ok); // a box's answer is no file name
    EXPECT_EQ(ui::openFileName(QStringLiteral("打开")), QStringLiteral("/tmp/a.jpg"));
    EXPECT_EQ(ui::openFileName(QStringLiteral("打开")), QString()) << "an empty name is a Cancel";
    EXPECT_EQ(ui::openFileName(), QString()) << "unanswered, it is cancelled";
    ASSERT_EQ(ui::testing::shown().size(), 3u);
    EXPECT_EQ(ui::testing::shown()[0].kind, ui::testing::Shown::Dialog);
    EXPECT_EQ(ui::testing::shown()[0].title, QStringLiteral("打开"));
    EXPECT_EQ(ui::msgBox(QStringLiteral("x"), ui::Buttons::OkCancel), ui::Answer::Ok)
        << "the box's answer is still queued";
}

TEST_F(DialogScript, UnansweredBoxesTakeTheSafeChoice)
{
    // With nothing queued, an Ok-only box gives Ok, a Yes/No box gives No and an Ok/Cancel box
    // gives Cancel.
    EXPECT_EQ(ui::msgBox(QStringLiteral("a")), ui::Answer::Ok);
    EXPECT_FALSE(ui::askYesNo(QStringLiteral("b")));
    EXPECT_EQ(ui::msgBox(QStringLiteral("c"), ui::Buttons::OkCancel), ui::Answer::Cancel);
    EXPECT_EQ(ui::inputBox(QStringLiteral("d")), QString()) << "an input box unanswered is a Cancel";
}

TEST_F(DialogScript, ErrorsShowTheirOwnDescription)
{
    // The text each error carries is recorded, whether it is a layer's error or a plain
    // std::runtime_error.
    ui::showError(db::Error(QStringLiteral("找不到文件")));
    ui::showError(convert::Error(QStringLiteral("类型不匹配")));
    ui::showError(std::runtime_error("plain"));
    EXPECT_EQ(ui::testing::shownTexts(), QStringList({"找不到文件", "类型不匹配", "plain"}));
    ui::beep();
    ui::beep();
    EXPECT_EQ(ui::testing::beeps(), 2);
}

TEST(Twips, FifteenTwipsAPixel)
{
    // px divides by 15 and rounds to the nearest: 1000/15 is 66.67, giving 67, and 6500/15 is
    // 433.33, giving 433; twips multiplies back, 67 × 15 = 1005.
    EXPECT_EQ(ui::px(1000), 67);
    EXPECT_EQ(ui::px(6500), 433);
    EXPECT_EQ(ui::px(15), 1);
    EXPECT_EQ(ui::twips(67), 1005.0);
    QWidget parent;
    // The twips go through px for the geometry: 690, 0, 3360 and 300 become 46, 0, 224 and 20
    // pixels.
    auto* label = ui::control<QLabel>(&parent, "lblStatus", 690, 0, 3360, 300, QStringLiteral("Record: 1"));
    EXPECT_EQ(label->objectName(), QStringLiteral("lblStatus"));
    EXPECT_EQ(label->text(), QStringLiteral("Record: 1"));
    EXPECT_EQ(label->geometry(), QRect(46, 0, 224, 20));
}

TEST(Twips, ARectangleIsMovedIntoAnArea)
{
    struct Case {
        const char* label;
        QRect rect;
        QRect area;
        QRect moved;
    };
    const QRect screen(0, 0, 800, 600);
    // On the second screen the area ends at 800 + 1280 = 2080, so a 200-wide rect at 1900 moves to
    // 2080 - 200 = 1880; a rect larger than the area keeps its size and goes to the area's
    // top-left.
    const Case cases[] = {
        {"inside stays", {10, 10, 100, 100}, screen, {10, 10, 100, 100}},
        {"filling it exactly stays", screen, screen, screen},
        {"off the left and the top", {-50, -20, 100, 100}, screen, {0, 0, 100, 100}},
        {"off the right and the bottom", {750, 550, 100, 100}, screen, {700, 500, 100, 100}},
        {"wider than the area", {300, 100, 900, 200}, screen, {0, 100, 900, 200}},
        {"larger than the area", {-10, 5, 1000, 700}, screen, {0, 0, 1000, 700}},
        {"above a panel at the top", {100, 0, 200, 100}, {0, 30, 800, 570}, {100, 30, 200, 100}},
        {"on a second screen, off its right", {1900, 40, 200, 100}, {800, 0, 1280, 1024}, {1880, 40, 200, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::moveInto(c.rect, c.area), c.moved) << c.label;
}

TEST(Twips, AWindowIsKeptOnTheScreenWithItsSize)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog off;
    off.setGeometry(area.right() - 100, area.top() - 50, 300, 200);
    ui::keepOnScreen(&off);
    // QRect::right() is the last pixel column, so the area ends at area.right() + 1 and the
    // 300-wide window starts 300 before that; its top is brought down to area.top().
    EXPECT_EQ(off.frameGeometry(), QRect(area.right() + 1 - 300, area.top(), 300, 200));

    QDialog large;
    large.setGeometry(area.left() + 40, area.top() - 40, area.width() + 200, 100);
    ui::keepOnScreen(&large);
    EXPECT_EQ(large.frameGeometry(), QRect(area.left(), area.top(), area.width() + 200, 100))
        << "its size kept, from the screen's left edge";
}

namespace {
// An object whose event handler fails the way a careless handler would.
class Failing : public QObject {
public:
    // Throws only for User events; every other event goes to QObject::event.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("handler failed");
        return QObject::event(e);
    }
};
} // namespace

TEST_F(DialogScript, AnErrorThatEscapesAHandlerIsShownAndTheProgramGoesOn)
{
    // The test relies on the running application being a ui::Application, so it stops if any other
    // QCoreApplication was set up.
    ASSERT_NE(dynamic_cast<ui::Application*>(QCoreApplication::instance()), nullptr);
    Failing failing;
    QEvent event(QEvent::User);
    // The exception does not reach the test: sendEvent returns false and the handler's message is
    // recorded as shown.
    EXPECT_FALSE(QCoreApplication::sendEvent(&failing, &event));
    EXPECT_EQ(ui::testing::shownTexts(), QStringList(QStringLiteral("handler failed")));
}
