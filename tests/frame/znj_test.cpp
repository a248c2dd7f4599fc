// The late-fee settings window, and the reference-table commands of the main window.
#include "platform/db/error.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "qelv/core/Module1.h"
#include "qelv/core/window_registry.h"
#include "qelv/frame/frmMain.h"
#include "qelv/frame/frmZNJ.h"
#include "qelv/windows_all.h"
#include "tests/fixtures/modal.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// Lets googletest print QString values as quoted text in failure messages.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

class LateFeeTest : public fixtures::ProgramFolderTest {
protected:
    // The session starts off and zeroed, so each test sees only what the window loads, not what an
    // earlier test left in these process-wide values.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        Module1::setStartupDefaults();
        Module1::changeSession([&](Session& s) {
            s.lateFee.on = false;
            s.lateFee.graceDays = 0;
            s.lateFee.dailyRate = 0.0f;
        });
    }
    QString file() const { return folder->data(QStringLiteral("qelvSetUp.mdb")); }
    // Reads the settings row as on/days/rate, for example 1/5/0.0025, so one comparison checks all
    // three columns.
    QString row() const
    {
        return fixtures::probe(file(),
                               QStringLiteral("select ZhiNaJinXiTong || '/' || QiShiTianShu || '/' || BiLi from znj"))
            .toString();
    }
    // Types as the operator would: select all, Delete, then key clicks. This way the box's key and
    // edit handlers run, unlike with setText.
    static void type(QLineEdit* box, const QString& text)
    {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
};

} // namespace

TEST_F(LateFeeTest, ShowsTheShippedRowWithTheRateAsAPercentage)
{
    frmZNJ w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("设置"));
    EXPECT_EQ(w.size(), QSize(ui::px(3855), ui::px(2775)));
    EXPECT_EQ(w.Frame1->title(), QStringLiteral("滞纳金"));
    EXPECT_EQ(w.Check1->text(), QStringLiteral("是否启用滞纳金系统"));
    EXPECT_EQ(w.Command1->text(), QStringLiteral("关 闭(&C)"));
    EXPECT_FALSE(w.Check1->isChecked());
    EXPECT_EQ(w.Text1->text(), QStringLiteral("0"));
    // The rate is stored as a fraction and shown as a percentage with two decimals, so 0 shows as
    // 0.00%.
    EXPECT_EQ(w.Text2->text(), QStringLiteral("0.00%"));
    EXPECT_TRUE(ui::testing::shown().empty());
}

TEST_F(LateFeeTest, AStoredRateOfTwoThousandthsShowsAsAFifthOfAPercent)
{
    fixtures::exec(file(), QStringLiteral("UPDATE znj SET ZhiNaJinXiTong = 1, QiShiTianShu = 30, BiLi = 0.002;"));
    frmZNJ w;
    EXPECT_TRUE(w.Check1->isChecked());
    EXPECT_EQ(w.Text1->text(), QStringLiteral("30"));
    // 0.002 times 100 is 0.2, shown with two decimals as 0.20%.
    EXPECT_EQ(w.Text2->text(), QStringLiteral("0.20%"));
}

TEST_F(LateFeeTest, ClosingSavesTheRowAndUpdatesTheVariablesAtOnce)
{
    frmZNJ w;
    w.show();
    w.Check1->click();
    type(w.Text1, QStringLiteral("5"));
    // Typed with its percent sign; the save divides by 100, so 0.25% is stored as 0.0025.
    type(w.Text2, QStringLiteral("0.25%"));
    w.Command1->click();
    // The save happens on the close that Command1 causes.
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(ui::testing::shown().empty()) << ui::testing::shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(row(), QStringLiteral("1/5/0.0025"));
    EXPECT_TRUE(Module1::session().lateFee.on);
    EXPECT_EQ(Module1::session().lateFee.graceDays, 5);
    EXPECT_FLOAT_EQ(Module1::session().lateFee.dailyRate, 0.0025f);

    // Switching it off again takes effect at once as well.
    frmZNJ again;
    EXPECT_EQ(again.Text2->text(), QStringLiteral("0.25%"));
    // Closing by close() rather than Command1 saves as well; unchecking turns the variable off
    // while the days stay at 5.
    again.Check1->click();
    again.close();
    EXPECT_FALSE(Module1::session().lateFee.on);
    EXPECT_EQ(Module1::session().lateFee.graceDays, 5);
}

TEST_F(LateFeeTest, OpeningAndClosingWithoutAChangeReloadsTheSameValues)
{
    fixtures::exec(file(), QStringLiteral("UPDATE znj SET ZhiNaJinXiTong = 1, QiShiTianShu = 10, BiLi = 0.0005;"));
    frmZNJ w;
    w.close();
    // A round trip must not drift the rate: 0.0005 shows as 0.05% and is written back as 0.0005.
    EXPECT_EQ(row(), QStringLiteral("1/10/0.0005"));
    EXPECT_TRUE(Module1::session().lateFee.on);
    EXPECT_EQ(Module1::session().lateFee.graceDays, 10);
    EXPECT_FLOAT_EQ(Module1::session().lateFee.dailyRate, 0.0005f);
}

TEST_F(LateFeeTest, AValueTheFieldCannotTakeIsShownTheWindowClosesAndNothingChanges)
{
    fixtures::exec(file(), QStringLiteral("UPDATE znj SET QiShiTianShu = 3;"));
    Module1::changeSession([&](Session& s) { s.lateFee.graceDays = 3; });
    // Each value is one the days field cannot take, so the close refuses it and saves nothing.
    for (const char* days : {"abc", "40000"}) {
        SCOPED_TRACE(days);
        ui::testing::clearShown();
        frmZNJ w;
        w.show();
        w.Check1->click();
        type(w.Text1, QString::fromLatin1(days));
        w.close();
        EXPECT_FALSE(w.isVisible());
        ASSERT_EQ(ui::testing::shown().size(), 1u);
        EXPECT_EQ(ui::testing::shown()[0].buttons, ui::Buttons::Ok);
        // Neither the row nor the session changes, even though Check1 was clicked before the bad
        // value was typed.
        EXPECT_EQ(row(), QStringLiteral("0/3/0"));
        EXPECT_FALSE(Module1::session().lateFee.on);
        EXPECT_EQ(Module1::session().lateFee.graceDays, 3);
    }
    // A rate that is no number is refused the same way.
    ui::testing::clearShown();
    frmZNJ w;
    // The window is never shown here, yet the refusal comes on close just the same.
    type(w.Text2, QStringLiteral("x%"));
    w.close();
    EXPECT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_EQ(row(), QStringLiteral("0/3/0"));
}

TEST_F(LateFeeTest, AnEmptiedBoxOrANegativeValueIsRefusedNothingIsWrittenAndTheNextStartIsClean)
{
    // Each case edits only one box and leaves the other as loaded; refusal is the exact message
    // expected.
    struct Case {
        const char* days; // null: left as it is
        const char* rate;
        const char* refusal;
    };
    const Case cases[] = {
        {"", nullptr, "开始计算滞纳金的天数不能为空。设置没有保存。"},
        {"  ", nullptr, "开始计算滞纳金的天数不能为空。设置没有保存。"},
        {"-1", nullptr, "开始计算滞纳金的天数不能是负数。设置没有保存。"},
        {nullptr, "", "征收比例不能为空。设置没有保存。"},
        {nullptr, " ", "征收比例不能为空。设置没有保存。"},
        {nullptr, "-0.10%", "征收比例不能是负数。设置没有保存。"},
        {nullptr, "-0.001", "征收比例不能是负数。设置没有保存。"},
    };
    fixtures::exec(file(), QStringLiteral("UPDATE znj SET QiShiTianShu = 3, BiLi = 0.002;"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.days ? c.days : "") + "|" + (c.rate ? c.rate : ""));
        ui::testing::clearShown();
        // The session differs from the stored row, which tells apart a refused close writing to it
        // and the next start reloading from the row.
        Module1::changeSession([&](Session& s) {
            s.lateFee.on = false;
            s.lateFee.graceDays = 7;
            s.lateFee.dailyRate = 0.5f;
        });
        {
            frmZNJ w;
            w.show();
            w.Check1->click(); // a good change typed with the bad one is not written either
            if (c.days)
                type(w.Text1, QString::fromUtf8(c.days));
            if (c.rate)
                type(w.Text2, QString::fromUtf8(c.rate));
            w.close();
            EXPECT_FALSE(w.isVisible());
        }
        ASSERT_EQ(ui::testing::shown().size(), 1u);
        EXPECT_EQ(ui::testing::shownTexts()[0], QString::fromUtf8(c.refusal));
        EXPECT_EQ(ui::testing::shown()[0].buttons, ui::Buttons::Ok);
        // The stored row is unchanged, its on flag included, despite the click.
        EXPECT_EQ(row(), QStringLiteral("0/3/0.002"));
        EXPECT_FALSE(Module1::session().lateFee.on);
        EXPECT_EQ(Module1::session().lateFee.graceDays, 7);
        EXPECT_FLOAT_EQ(Module1::session().lateFee.dailyRate, 0.5f);

        // The next start reads the settings as they were, without a word.
        ui::testing::clearShown();
        {
            // The main window's Form_Load reads the late-fee settings again, as at a start;
            // delete-on-close is off because this window lives on the stack.
            frmMain main;
            main.setAttribute(Qt::WA_DeleteOnClose, false);
            main.Form_Load();
        }
        EXPECT_TRUE(ui::testing::shown().empty()) << ui::testing::shownTexts().join(QLatin1Char('|')).toStdString();
        // Days and rate now come from the row, 3 and 0.002, in place of the 7 and 0.5 set above.
        EXPECT_EQ(Module1::session().lateFee.graceDays, 3);
        EXPECT_FLOAT_EQ(Module1::session().lateFee.dailyRate, 0.002f);
    }
    // Zero is the least of both and is saved.
    ui::testing::clearShown();
    frmZNJ w;
    // Zero days and 0.00% are accepted, so both lower bounds are inclusive.
    type(w.Text1, QStringLiteral("0"));
    type(w.Text2, QStringLiteral("0.00%"));
    w.close();
    EXPECT_TRUE(ui::testing::shown().empty()) << ui::testing::shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(row(), QStringLiteral("0/0/0"));
    EXPECT_EQ(Module1::session().lateFee.graceDays, 0);
    EXPECT_FLOAT_EQ(Module1::session().lateFee.dailyRate, 0.0f);
}

TEST_F(LateFeeTest, AMissingTableOrAnEmptyOneIsShownAndLeavesTheVariables)
{
    Module1::changeSession([&](Session& s) { s.lateFee.graceDays = 7; });
    // An empty table loads without a message; only the close reports the database's
    // no-current-record message, and the session keeps its 7.
    fixtures::exec(file(), QStringLiteral("DELETE FROM znj;"));
    {
        frmZNJ w;
        EXPECT_TRUE(ui::testing::shown().empty());
        w.close();
        EXPECT_EQ(ui::testing::shownTexts(), QStringList({QString::fromUtf8(db::messages::noCurrentRecord)}));
    }
    ui::testing::clearShown();
    // With the table dropped, loading and closing each show one error, and the typed 9 never
    // reaches the session.
    fixtures::exec(file(), QStringLiteral("DROP TABLE znj;"));
    {
        frmZNJ w;
        EXPECT_EQ(ui::testing::shown().size(), 1u) << "the loading error";
        type(w.Text1, QStringLiteral("9"));
        w.close();
        EXPECT_EQ(ui::testing::shown().size(), 2u) << "and the closing one";
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(Module1::session().lateFee.graceDays, 7);
}

// --- the main window's commands ------------------------------------------------------------------

TEST_F(LateFeeTest, TheMainWindowOpensTheReferenceWindowsFromItsMenu)
{
    // Registered so the menu actions can build each window by its name.
    qelv::registerAllWindows();
    frmMain main;
    main.setAttribute(Qt::WA_DeleteOnClose, false);
    const char* const commands[][2] = {
        {"mnuUser", "frmUser"}, {"mnuBDWQK", "frmHBJ"},     {"mnuHangYe", "frmHangYeLeiXing"},
        {"mnuzdgl", "frmDWFQ"}, {"mnuTZJBNR", "frmTZJCNR"}, {"mnuDWML", "frmDW"},
        {"mnudl", "frmDL"},     {"mnuZNJXT", "frmZNJ"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c[1]);
        QAction* action = main.findChild<QAction*>(QString::fromLatin1(c[0]));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        bool seen = false;
        // seen is set only when the window opened modal with the main window as its parent.
        fixtures::whenShown<QDialog>(QString::fromLatin1(c[1]), [&](QDialog* d) {
            seen = d->isModal() && d->parentWidget() == &main;
            d->close();
        });
        action->trigger(); // modal: returns when the window has closed
        EXPECT_TRUE(seen);
    }
    EXPECT_TRUE(ui::testing::shown().empty()) << ui::testing::shownTexts().join(QLatin1Char('|')).toStdString();
    // Opening and closing the late-fee window through the menu without a change leaves the row at
    // 0/0/0.
    EXPECT_EQ(row(), QStringLiteral("0/0/0"));
}
