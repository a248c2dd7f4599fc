/*
 * Builds the controls the pollutant windows share, at twips positions, and wires the keypad
 * buttons to an in-memory Formula. After each change the read-only Text1 is rewritten from that
 * Formula. A save goes through acceptInput and then writeTokens on conn_, so openPollutantFile
 * must have opened the connection first. closePollutantFile empties the scratch table and closes
 * the connection. It compacts the file only when that emptying succeeded, and it shows each error
 * rather than throwing it.
 */
#include "qelv/assessment/PollutantWindow.h"

#include "platform/convert/convert.h"
#include "platform/error/error.h"
#include "platform/files/files.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fixed_dialog.h"
#include "qelv/core/Module1.h"
#include "qelv/core/compaction.h"
#include "qelv/core/typed_keys.h"
#include "qelv/domain/data_files.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

// Editable, but typed text is never added to the list; callers read currentText, so a typed value
// counts the same as a picked one.
QComboBox* combo(QWidget* parent, const char* name, double l, double t, double w, double h)
{
    auto* c = ui::control<QComboBox>(parent, name, l, t, w, h);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

} // namespace

QPushButton* PollutantWindow::makeButton(QWidget* parent, const char* name, const QString& caption, double l, double t,
                                         double w, double h)
{
    return ui::commandButton(parent, name, l, t, w, h, caption);
}

QString PollutantWindow::duplicateNumberText()
{
    return QStringLiteral("污染物编号重复，污染物编号不能重复，请修改!");
}

QString PollutantWindow::invalidText()
{
    return QStringLiteral("污染物编号和名称为空或则公式不正确!");
}

PollutantWindow::PollutantWindow(QWidget* owner, const ui::FixedDialog& design)
    : Form(owner, ui::fixedDialogFlags)
{
    ui::setUpFixedDialog(this, design);

    ui::control<QLabel>(this, "Label1", 240, 360, 1200, 300, QStringLiteral("污染物编号："));
    Text3 = ui::control<QLineEdit>(this, "Text3", 1440, 330, 2280, 300);
    ui::control<QLabel>(this, "Label2", 240, 840, 1200, 300, QStringLiteral("污染物名称："));
    Text2 = ui::control<QLineEdit>(this, "Text2", 1440, 810, 2280, 300);
    ui::control<QLabel>(this, "Label3", 240, 1320, 1200, 300, QStringLiteral("计算类别："));
    Combo1 = combo(this, "Combo1", 1440, 1290, 2280, 300);
    // The calculation category combo has no items, so "1" only sets the starting text.
    Combo1->setEditText(QStringLiteral("1"));
    ui::control<QLabel>(this, "Label4", 240, 1800, 1200, 300, QStringLiteral("污染物类别："));
    Combo2 = combo(this, "Combo2", 1440, 1770, 2280, 300);
    Combo2->addItems({QStringLiteral("废水"), QStringLiteral("废气"), QStringLiteral("废渣"), QStringLiteral("噪声"),
                      QStringLiteral("其它")});
    // The category combo starts on the first of its five listed kinds.
    Combo2->setEditText(QStringLiteral("废水"));

    Command1 = makeButton(this, "Command1", QStringLiteral("常量"), 4080, 330, 960, 480);
    Command3 = makeButton(this, "Command3", QStringLiteral("+"), 5100, 330, 960, 480);
    Command4 = makeButton(this, "Command4", QStringLiteral("-"), 6120, 330, 960, 480);
    Command2 = makeButton(this, "Command2", QStringLiteral("变量"), 4080, 930, 960, 480);
    Command5 = makeButton(this, "Command5", QStringLiteral("*"), 5100, 930, 960, 480);
    Command6 = makeButton(this, "Command6", QStringLiteral("/"), 6120, 930, 960, 480);
    Command7 = makeButton(this, "Command7", QStringLiteral("取消上一步"), 4080, 1530, 1260, 480);
    Command8 = makeButton(this, "Command8", QStringLiteral("|"), 5400, 1530, 520, 480);
    Command11 = makeButton(this, "Command11", QStringLiteral("("), 5980, 1530, 520, 480);
    Command12 = makeButton(this, "Command12", QStringLiteral(")"), 6560, 1530, 520, 480);

    ui::control<QLabel>(this, "Label5", 240, 2340, 2400, 300, QStringLiteral("污染物计算公式："));
    Text1 = ui::control<QLineEdit>(this, "Text1", 240, 2640, 6840, 360);
    Text1->setReadOnly(true);

    Command9 = makeButton(this, "Command9", QStringLiteral("保存"), 0, 0, 1200, 420);
    Command10 = makeButton(this, "Command10", QString(), 0, 0, 1200, 420);

    connect(Command1, &QPushButton::clicked, this, &PollutantWindow::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &PollutantWindow::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &PollutantWindow::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &PollutantWindow::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &PollutantWindow::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &PollutantWindow::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &PollutantWindow::Command7_Click);
    connect(Command8, &QPushButton::clicked, this, &PollutantWindow::Command8_Click);
    connect(Command11, &QPushButton::clicked, this, &PollutantWindow::Command11_Click);
    connect(Command12, &QPushButton::clicked, this, &PollutantWindow::Command12_Click);
}

PollutantWindow::~PollutantWindow() = default;

// --- the keypad -----------------------------------------------------------------------------------

void PollutantWindow::Command1_Click()
{
    // An empty return means Cancel, so nothing is appended. Any non-empty text is appended as
    // typed, with no check here that it is numeric.
    const QString text =
        ui::inputBox(QStringLiteral("输入常量值,类型为数值型!"), QStringLiteral("输入常量"), QString(), this);
    if (!text.isEmpty())
        appendToken(text, TokenKind::Constant);
}

void PollutantWindow::Command2_Click()
{
    const QString text =
        ui::inputBox(QStringLiteral("输入变量值,类型为字值型或中文!"), QStringLiteral("输入变量"), QString(), this);
    if (!text.isEmpty())
        appendToken(text, TokenKind::Variable);
}

void PollutantWindow::Command3_Click()
{
    // Each operator key takes its text from Formula::operatorText, so the display and the stored
    // token always agree on the symbol for a kind.
    appendToken(Formula::operatorText(TokenKind::Plus), TokenKind::Plus);
}
void PollutantWindow::Command4_Click()
{
    appendToken(Formula::operatorText(TokenKind::Minus), TokenKind::Minus);
}
void PollutantWindow::Command5_Click()
{
    appendToken(Formula::operatorText(TokenKind::Times), TokenKind::Times);
}
void PollutantWindow::Command6_Click()
{
    appendToken(Formula::operatorText(TokenKind::Divide), TokenKind::Divide);
}
void PollutantWindow::Command8_Click()
{
    appendToken(Formula::operatorText(TokenKind::Bar), TokenKind::Bar);
}
void PollutantWindow::Command11_Click()
{
    appendToken(Formula::operatorText(TokenKind::Open), TokenKind::Open);
}
void PollutantWindow::Command12_Click()
{
    appendToken(Formula::operatorText(TokenKind::Close), TokenKind::Close);
}

void PollutantWindow::Command7_Click()
{
    // Undo goes through the Formula too, so the display is rebuilt from it rather than edited.
    formula_.undo();
    showFormula();
}

void PollutantWindow::appendToken(const QString& text, int kind)
{
    formula_.append(text, kind);
    showFormula();
}

void PollutantWindow::showFormula()
{
    // The whole display is replaced each time; Text1 is read-only, so the Formula is the only
    // source of its text.
    Text1->setText(formula_.displayText());
}

void PollutantWindow::setKeypadEnabled(bool enabled)
{
    // Covers the ten keypad buttons only; the save and close buttons keep their state.
    for (QPushButton* b :
         {Command1, Command2, Command3, Command4, Command5, Command6, Command7, Command8, Command11, Command12})
        b->setEnabled(enabled);
}

// --- saving ---------------------------------------------------------------------------------------

bool PollutantWindow::acceptInput(std::int16_t* category)
{
    // A number or name of blanks only is as good as none.
    if (Text3->text().trimmed().isEmpty() || Text2->text().trimmed().isEmpty() || !formula_.isBalanced()) {
        // A single message covers a blank number, a blank name and an unbalanced formula.
        ui::inform(invalidText(), this);
        return false;
    }
    if (const QString problem = typedKeys::blanksProblem(QStringLiteral("污染物编号"), Text3->text());
        !problem.isEmpty()) {
        ui::inform(problem, this);
        return false;
    }
    // Checked here so that a category the column cannot take is refused with a message of its own
    // instead of failing half-way through the save.
    const QString text = Combo1->currentText().trimmed();
    // Whole numbers within ±32767 pass. "3.0" has floor 3 == 3 and is accepted. "2.5" is refused.
    // "40000" and "-32768" are refused because their absolute value is above 32767.
    const bool whole = convert::isNumeric(text) && std::floor(convert::toDouble(text)) == convert::toDouble(text) &&
        std::fabs(convert::toDouble(text)) <= 32767;
    if (!whole) {
        ui::inform(QStringLiteral("计算类别必须是整数!"), this);
        return false;
    }
    *category = convert::toInt16(text);
    // category is written only on success; on any refusal it is left untouched.
    return true;
}

void PollutantWindow::writeTokens(const QString& number)
{
    // One insert per token, in formula order, with the token's own id and kind. No transaction is
    // opened here, so grouping the inserts is the caller's job.
    for (const FormulaToken& t : formula_.tokens())
        conn_.execute(QStringLiteral("insert into wrwgs (ID,MingCheng,BiaoJi,WuRanWuBianHao) Values (?,?,?,?)"),
                      {t.id, t.text, t.kind, number});
}

// --- opening and closing --------------------------------------------------------------------------

void PollutantWindow::openPollutantFile()
{
    // Any rows an earlier run left in wrwgsmb are cleared straight after opening.
    conn_.open(db::DataFile{QString::fromLatin1(dataFiles::pollutants)});
    conn_.execute(QStringLiteral("Delete from wrwgsmb"));
}

void PollutantWindow::closePollutantFile()
{
    // Once set false, the compaction below is skipped, but the connection is still closed.
    bool ok = true;
    try {
        // The connection may never have opened, for example when openPollutantFile threw; the
        // delete is then skipped.
        if (conn_.isOpen())
            conn_.execute(QStringLiteral("Delete from wrwgsmb"));
    } catch (const std::exception& e) {
        ui::showError(e, this);
        ok = false;
    }
    conn_.close();
    if (!ok)
        return;
    try {
        // Compacts the pollutant file by way of the transient name. A failure is shown to the
        // operator and the window still closes.
        compaction::compactDataFile(QString::fromLatin1(dataFiles::pollutants),
                                    QString::fromLatin1(dataFiles::pollutantsTransient), this);
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}
