// The fee list printed through the private CUPS scheduler with the paper control registered: the custom
// sheet while it prints, the printer's own paper afterwards, a cancelled print dialog, a builder error.
#include "qelv/assessment/fee_list.h"

#include "qelv/core/data_env.h"
#include "tests/assessment/fee_list_fixture.h"
#include "tests/fixtures/cups/printing_test.h"
#include "tests/fixtures/file_notice.h"

#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace {

using fixtures::CupsScheduler;

// The custom sheet's media name that the printer must report while the list is printing and that
// the job must carry.
const QString kSheet = QStringLiteral("custom_297x210mm_297x210mm");
// The printer's own paper before and after the print. It differs from kSheet in both size and
// orientation, so a missed restore shows.
const QString kSaved = QStringLiteral("custom_241x140mm_241x140mm"); // a size without a paper code

class FeeListPrint : public fixtures::PrintingTest<FeeListMonthTest> {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        // When the printing fixture reports that it is not ready, SetUp stops here and adds no
        // data.
        if (!ready())
            return;
        usePrinter(kSaved, "landscape", folder->path());
        if (!ready())
            return;

        addEnterprise("0012", "甲化工厂");
        bill("0012");
        assign("0012", "W1", 1, "化学需氧量");
        // One billed enterprise with one assignment and its month's figures, so the list has one
        // line to print.
        figures("0012", "W1", 1, {{"A", "12.5"}}, "1234.5");
    }
};

TEST_F(FeeListPrint, PrintsOnTheCustomSheetAndSetsThePrintersPaperBack)
{
    QWidget window;
    auto* command = new QPushButton(QStringLiteral("打印开票单位数据"), &window);
    // printFeeList is given this button, and it must be disabled during the print and enabled
    // again afterwards.
    command->setObjectName("Command7");
    window.show();
    const std::vector<int> before = scheduler->jobIds("qcustom");
    std::optional<CupsScheduler::Defaults> during;
    bool commandEnabled = true;
    // Runs only if the print lets the event loop turn, and records the printer's paper and the
    // button's state at that moment.
    QTimer::singleShot(0, [&] {
        during = defaults();
        commandEnabled = command->isEnabled();
    });
    ui::testing::answer(ui::Answer::Ok);
    EXPECT_EQ(feeList::printFeeList(&window, month(), {command}), printRun::Outcome::Printed)
        << messages().join('\n').toStdString();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(dialogs(), 1) << "the print dialog is shown";
    // The timer never ran if nothing let events through during the wait.
    ASSERT_TRUE(during) << "the wait let no event through";
    EXPECT_EQ(during->media, kSheet);
    EXPECT_EQ(during->orientation, "portrait");
    EXPECT_FALSE(commandEnabled);
    EXPECT_TRUE(command->isEnabled());
    EXPECT_EQ(defaults().media, kSaved);
    EXPECT_EQ(defaults().orientation, "landscape");
    EXPECT_FALSE(DataEnv::isLoaded());
    EXPECT_EQ(rows("dw"), QStringList{"'0012'|'甲化工厂'"}) << "the list printed is the one just built";

    const std::vector<int> after = scheduler->jobIds("qcustom");
    ASSERT_EQ(after.size(), before.size() + 1);
    const auto job = scheduler->job(after.back());
    ASSERT_TRUE(job);
    EXPECT_EQ(job->media, kSheet);
    // 3 is IPP's value for portrait.
    EXPECT_EQ(job->orientation, 3);
    const QString out = scheduler->folder() + "/out/qcustom.out";
    // Waits until the scheduler has written the job's output file.
    EXPECT_TRUE(fixtures::waitForContent(out)) << "the job never reached the printer";
}

TEST_F(FeeListPrint, ACancelPrintsNothingAndEndsNormally)
{
    const std::vector<int> before = scheduler->jobIds("qcustom");
    ui::testing::answer(ui::Answer::Cancel);
    // A null parent and no commands. Cancel leaves no job and the printer's paper untouched.
    EXPECT_EQ(feeList::printFeeList(nullptr, month()), printRun::Outcome::Cancelled);
    EXPECT_EQ(dialogs(), 1);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(scheduler->jobIds("qcustom"), before);
    EXPECT_EQ(defaults().media, kSaved);
    EXPECT_EQ(defaults().orientation, "landscape");
    EXPECT_FALSE(DataEnv::isLoaded());
}

TEST_F(FeeListPrint, ABuilderErrorIsShownAndNothingIsPrinted)
{
    // The month's file has no WRW0012W21, so the build fails before the dialog opens.
    assign("0012", "W2", 1, "氨氮"); // no table in the month's file
    const std::vector<int> before = scheduler->jobIds("qcustom");
    const int writes = scheduler->operationCount("CUPS-Add-Modify-Printer");
    ui::testing::answer(ui::Answer::Ok);
    EXPECT_EQ(feeList::printFeeList(nullptr, month()), printRun::Outcome::Failed);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(QStringLiteral("WRW0012W21"))) << messages()[0].toStdString();
    EXPECT_EQ(dialogs(), 0);
    EXPECT_EQ(scheduler->jobIds("qcustom"), before);
    // No printer-modify operation was sent, so the paper was never switched to the custom sheet.
    EXPECT_EQ(scheduler->operationCount("CUPS-Add-Modify-Printer"), writes) << "the printer was not touched";
    EXPECT_TRUE(rows("dw").isEmpty());
    EXPECT_FALSE(DataEnv::isLoaded());
}

} // namespace
