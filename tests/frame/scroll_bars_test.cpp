// The scroll bars of the windows with long lists and of the layout designers' pictures: with the list
// at its top the operator sees the slider at the top of its bar, a block that stands out darker than
// the groove, and at the list's end at the bottom.
#include "platform/db/connection.h"
#include "qelv/core/Module1.h"
#include "qelv/domain/billing_control.h"
#include "qelv/domain/data_files.h"
#include "qelv/core/layout_canvas.h"
#include "qelv/core/program_data.h"
#include "qelv/core/window_registry.h"
#include "qelv/windows_all.h"
#include "tests/fixtures/program_folder.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A scroll bar's style option, as the bar paints itself with it.
class BarOption : public QScrollBar {
public:
    // Returns the option the bar paints itself with, so the style's sub-control rectangles match
    // what is drawn. initStyleOption is protected in QScrollBar. Naming it through this derived
    // class yields a pointer to a QScrollBar member, which can be applied to any bar.
    static QStyleOptionSlider of(const QScrollBar* bar)
    {
        QStyleOptionSlider option;
        (bar->*(&BarOption::initStyleOption))(&option);
        return option;
    }
};

// Averages qGray (0 to 255) over r, edges included, so a 3 by 3 rectangle averages 9 pixels. An
// empty rectangle gives -1 instead of dividing by zero.
double meanGrey(const QImage& image, const QRect& r)
{
    double sum = 0;
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x, ++count)
            sum += qGray(image.pixel(x, y));
    return count ? sum / count : -1;
}

// Where the operator sees the slider of a vertical scroll bar: at the groove's top (or bottom), drawn
// darker than the rest of the groove.
::testing::AssertionResult sliderSeenAt(QScrollBar* bar, bool top)
{
    // A hidden bar has no picture to sample, so the check fails at once with its own message.
    if (!bar->isVisible())
        return ::testing::AssertionFailure() << "no scroll bar shows";
    const QStyleOptionSlider option = BarOption::of(bar);
    // Both rectangles come from the bar's own style and option, in the bar's coordinates, which
    // are the coordinates grab() captures below.
    const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
    const QRect slider = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    // For the top, the slider must start on the groove's first row; otherwise it must end on the
    // groove's last row. One pixel off fails.
    if (top ? slider.top() != groove.top() : slider.bottom() != groove.bottom())
        return ::testing::AssertionFailure() << "the slider lies at " << slider.top() << ".." << slider.bottom()
                                             << " of the groove " << groove.top() << ".." << groove.bottom();
    // The part of the groove the slider leaves free, below or above it. With a groove 16..200 and
    // a slider 16..60 at the top, rest is 61..200.
    const QRect rest = top ? QRect(QPoint(groove.left(), slider.bottom() + 1), groove.bottomRight())
                           : QRect(groove.topLeft(), QPoint(groove.right(), slider.top() - 1));
    // Each region shrinks by 3 pixels a side before sampling, so a height of 8 leaves 2 rows and a
    // height of 6 leaves none.
    if (rest.height() < 8 || slider.height() < 8)
        return ::testing::AssertionFailure() << "too short a list to tell slider from groove";
    // The bar's own rendering, so the colours judged are the ones the operator sees.
    const QImage picture = bar->grab().toImage();
    // Inside both, clear of their edges.
    const double sliderGrey = meanGrey(picture, slider.adjusted(3, 3, -3, -3));
    const double grooveGrey = meanGrey(picture, rest.adjusted(3, 3, -3, -3));
    // The slider must be at least 20 grey levels darker: a slider of 150 against a groove of 160
    // fails, while one of 120 passes.
    if (sliderGrey > grooveGrey - 20)
        return ::testing::AssertionFailure() << "the slider (grey " << sliderGrey << ") does not stand out from "
                                             << "the groove beside it (grey " << grooveGrey << ")";
    return ::testing::AssertionSuccess();
}

// A line edit of that object name must exist in w. setText fires textChanged but sends no key
// events.
void type(QWidget* w, const char* box, const char* text)
{
    w->findChild<QLineEdit*>(QString::fromLatin1(box))->setText(QString::fromUtf8(text));
}

// A button of that object name must exist in w; click() runs its connected handlers before
// returning.
void click(QWidget* w, const char* button)
{
    w->findChild<QPushButton*>(QString::fromLatin1(button))->click();
}

// form is the name windows::factory builds the window by. fill must leave the list longer than its
// window, and list finds the scroll area whose vertical bar is checked.
struct ScrollCase {
    const char* label;
    const char* form;
    // Fills the window's list as the operator would.
    std::function<void(QWidget*)> fill;
    std::function<QAbstractScrollArea*(QWidget*)> list;
};

// Lets googletest print a case by its label in messages instead of dumping the struct's bytes.
void PrintTo(const ScrollCase& c, std::ostream* os)
{
    *os << c.label;
}

// Null when w has no scroll area by that name, which the test turns into a failed ASSERT_NE.
QAbstractScrollArea* named(QWidget* w, const char* name)
{
    return w->findChild<QAbstractScrollArea*>(QString::fromLatin1(name));
}

// Forty enterprises of one name, their March invoices of 2003 paid.
class ScrollBars : public fixtures::ProgramFolderTest, public ::testing::WithParamInterface<ScrollCase> {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        folder->copyShippedPictures();
        Module1::setStartupDefaults();
        // Set after the defaults so setting them does not replace this month.
        Module1::changeSession([](Session& s) { s.workMonth = QDate(2003, 5, 1); });
        billingControl::ensureYearFile(programData(), 2003);
        db::Connection enterprises(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
        db::Connection billing(db::DataFile{dataFiles::billing(2003)});
        // Forty rows so every list runs past its window; one shared enterprise name lets the
        // voiding case's name search match them all.
        for (int i = 1; i <= 40; ++i) {
            // Zero-padded to four digits, so 7 becomes 0007 and the numbers sort as text in
            // numeric order.
            const QString number = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
            enterprises.execute(QStringLiteral("insert into dw (DanWeiBianHao, DanWeiQuangCheng, HangYeLeiXing, "
                                               "DanWeiFenQu) values (?, '同名厂', '化工', '一中队')"),
                                {number});
            // Each enterprise gets one billing row; its M3P is 3 followed by the number, 30007 for
            // number 0007.
            billing.execute(QStringLiteral("insert into KPKZK (DanWeiBianHao, M3, M3P, M3M, M3DATE, M3MD, M3DDATE) "
                                           "values (?, 1, ?, 100, ?, 1, ?)"),
                            {number, QStringLiteral("3") + number, QDate(2003, 3, 20), QDate(2003, 4, 1)});
        }
        // Registered last so windows::factory in the test can build each form by name.
        qelv::registerAllWindows();
    }
};

TEST_P(ScrollBars, TheSliderShowsAtTheTopOfTheListAndAtItsEnd)
{
    const ScrollCase& c = GetParam();
    // The unique_ptr deletes the parentless dialog at the test's end, also after a failed ASSERT.
    std::unique_ptr<QDialog> w(windows::factory(QString::fromLatin1(c.form))(nullptr));
    // Shown before filling so the list has its on-screen height when rows arrive; a hidden bar
    // would fail sliderSeenAt.
    w->show();
    c.fill(w.get());
    // Runs pending layout and paint events so the bar's range and geometry reflect the filled
    // list.
    QApplication::processEvents();
    QAbstractScrollArea* list = c.list(w.get());
    ASSERT_NE(list, nullptr);
    QScrollBar* bar = list->verticalScrollBar();
    // Without a range there is nothing to scroll, and the slider would fill the groove.
    ASSERT_GT(bar->maximum(), bar->minimum()) << "a list longer than its window";
    EXPECT_EQ(bar->value(), bar->minimum()) << "the list shows its top";
    // An inverted bar draws its minimum at the bottom, which would swap the top and bottom checks
    // below.
    EXPECT_FALSE(bar->invertedAppearance());
    EXPECT_TRUE(sliderSeenAt(bar, true));

    // At maximum the slider should touch the groove's bottom; processEvents lets the bar repaint
    // before it is grabbed.
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    EXPECT_TRUE(sliderSeenAt(bar, false));
}

// The two frmFPSetUp cases check two scroll areas of one window; the designer cases need no input,
// so their fill does nothing.
INSTANTIATE_TEST_SUITE_P(Windows, ScrollBars,
                         ::testing::Values(ScrollCase{"batch_payments", "frmPLDZDJ",
                                                      [](QWidget* w) {
                                                          type(w, "Text1", "3");
                                                          click(w, "Command1");
                                                      },
                                                      [](QWidget* w) { return named(w, "ListView1"); }},
                                           ScrollCase{"monthly_payment_report", "frmYDZQKBB",
                                                      [](QWidget* w) {
                                                          type(w, "Text1", "3");
                                                          click(w, "Command1");
                                                      },
                                                      [](QWidget* w) { return named(w, "DataGrid1"); }},
                                           ScrollCase{"voiding", "frmFPZF",
                                                      [](QWidget* w) {
                                                          type(w, "Text1", "2003");
                                                          type(w, "Text3", "同名厂");
                                                          type(w, "Text4", "3");
                                                          click(w, "Command1");
                                                      },
                                                      [](QWidget* w) { return named(w, "DataGrid1"); }},
                                           ScrollCase{"invoice_designer_fields", "frmFPSetUp", [](QWidget*) {},
                                                      [](QWidget* w) { return named(w, "DataGrid1"); }},
                                           ScrollCase{"invoice_designer_picture", "frmFPSetUp", [](QWidget*) {},
                                                      [](QWidget* w) -> QAbstractScrollArea* {
                                                          // Found by type, not name; the canvas converts to
                                                          // QAbstractScrollArea, which the lambda's return
                                                          // type needs.
                                                          return w->findChild<layoutDesign::LayoutCanvas*>();
                                                      }},
                                           ScrollCase{"collection_designer_fields", "frmWTPintSet", [](QWidget*) {},
                                                      [](QWidget* w) { return named(w, "DataGrid1"); }}),
                         [](const ::testing::TestParamInfo<ScrollCase>& info) {
                             // The label becomes the instance's name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(info.param.label);
                         });

} // namespace
