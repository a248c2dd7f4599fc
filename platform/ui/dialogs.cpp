/*
 * Shows message boxes, input boxes, dialogs and file choosers in front of the right window with
 * Chinese captions or, when test mode is on, records each one asked for and answers it from queues
 * filled in advance. Every function checks the one Script held in a function-local static. In test
 * mode it appends a testing::Shown entry and takes the front of the matching queue, falling back
 * to a fixed answer when that queue is empty. testing::enable resets the script before switching
 * it on, and disable resets it to off, so queued answers and records do not carry over between
 * runs. The error helpers turn an exception into its description and show it in a box titled with
 * the program's title.
 */
#include "platform/ui/dialogs.h"

#include "platform/error/error.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <deque>

namespace ui {

namespace {

// Test-mode state: answers for message boxes and runDialog, texts for inputBox, paths for
// openFileName, a record of every box asked for, and a count of beeps, which is kept even while
// test mode is off.
struct Script {
    bool enabled = false;
    std::deque<Answer> answers;
    std::deque<QString> inputs;
    std::deque<QString> fileNames;
    std::vector<testing::Shown> shown;
    int beeps = 0;
};

Script& script()
{
    // Created on first use, so it exists before any test calls enable.
    static Script s;
    return s;
}

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The answer when no button was clicked or no scripted answer is queued: Ok for Ok, Cancel for
// OkCancel, and No for both Yes/No kinds, YesNoCancel included.
Answer unansweredDefault(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
        return Answer::Cancel;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return Answer::No;
    }
    return Answer::Ok;
}

// The window a box asked for `parent` shows in front of: the last visible window that `parent` (or
// the active window) holds open in front of it, and so on, else that window itself.
QWidget* frontOf(QWidget* parent)
{
    QWidget* front = parent ? parent->window() : QApplication::activeWindow();
    // Each pass goes down one level to the last visible child window of the current front and
    // starts again from there. For example, a main window holding dialog A, which holds dialog B,
    // gives B. The result is null when there is neither a parent nor an active window.
    for (bool deeper = front != nullptr; deeper;) {
        deeper = false;
        const QList<QWidget*> children = front->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // Walking the children backwards makes the last visible child window win.
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            if ((*it)->isWindow() && (*it)->isVisible()) {
                front = *it;
                deeper = true;
                break;
            }
    }
    return front;
}

QString ownerName(QWidget* parent)
{
    // Tests identify the owning window by its object name; the name is empty when there is no
    // window.
    const QWidget* owner = frontOf(parent);
    return owner ? owner->objectName() : QString();
}

} // namespace

Answer msgBox(const QString& text, Buttons buttons, Icon icon, const QString& title, QWidget* parent)
{
    Script& s = script();
    if (s.enabled) {
        // The box is recorded before it is answered, so tests also see boxes that had no queued
        // answer.
        s.shown.push_back({testing::Shown::Message, text, title, buttons, icon, QString(), ownerName(parent)});
        if (s.answers.empty())
            return unansweredDefault(buttons);
        const Answer a = s.answers.front();
        s.answers.pop_front();
        return a;
    }
    // No standard buttons are added; each button is added below with its own caption.
    QMessageBox box(qtIcon(icon), title, text, QMessageBox::NoButton, frontOf(parent));
    // Buttons with Chinese captions; each maps back to its answer.
    auto add = [&box](const char* caption, QMessageBox::ButtonRole role, Answer answer) {
        QPushButton* b = box.addButton(QString::fromUtf8(caption), role);
        // The answer is stored on the button itself, so whichever button was clicked maps back to
        // its answer below.
        b->setProperty("answer", static_cast<int>(answer));
        return b;
    };
    switch (buttons) {
    case Buttons::Ok:
        box.setDefaultButton(add("确定", QMessageBox::AcceptRole, Answer::Ok));
        break;
    case Buttons::OkCancel:
        box.setDefaultButton(add("确定", QMessageBox::AcceptRole, Answer::Ok));
        box.setEscapeButton(add("取消", QMessageBox::RejectRole, Answer::Cancel));
        break;
    case Buttons::YesNo:
        box.setDefaultButton(add("是(&Y)", QMessageBox::YesRole, Answer::Yes));
        box.setEscapeButton(add("否(&N)", QMessageBox::NoRole, Answer::No));
        break;
    case Buttons::YesNoCancel:
        box.setDefaultButton(add("是(&Y)", QMessageBox::YesRole, Answer::Yes));
        add("否(&N)", QMessageBox::NoRole, Answer::No);
        box.setEscapeButton(add("取消", QMessageBox::RejectRole, Answer::Cancel));
        break;
    }
    box.exec();
    // clickedButton is null when the box closed without a button, which gives the default answer.
    if (QAbstractButton* clicked = box.clickedButton())
        return static_cast<Answer>(clicked->property("answer").toInt());
    return unansweredDefault(buttons);
}

bool askYesNo(const QString& text, const QString& title, QWidget* parent)
{
    return msgBox(text, Buttons::YesNo, Icon::Question, title, parent) == Answer::Yes;
}

QString inputBox(const QString& prompt, const QString& title, const QString& proposed, QWidget* parent)
{
    Script& s = script();
    if (s.enabled) {
        // Input boxes record the proposed text in place of an owner name.
        s.shown.push_back({testing::Shown::Input, prompt, title, Buttons::OkCancel, Icon::None, proposed});
        if (s.inputs.empty())
            return QString();
        const QString t = s.inputs.front();
        s.inputs.pop_front();
        return t;
    }
    QInputDialog dialog(frontOf(parent));
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(proposed);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    // Cancelling returns the same empty string as an empty entry, so callers cannot tell the two
    // apart.
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.textValue();
}

bool runDialog(const QString& title, const std::function<bool()>& show)
{
    Script& s = script();
    if (s.enabled) {
        s.shown.push_back({testing::Shown::Dialog, title, title, Buttons::OkCancel, Icon::None, QString()});
        if (s.answers.empty())
            return false;
        const Answer a = s.answers.front();
        s.answers.pop_front();
        // A queued Ok or Yes counts as accepted; any other answer counts as refused.
        return a == Answer::Ok || a == Answer::Yes;
    }
    return show();
}

QString openFileName(const QString& title, QWidget* parent)
{
    Script& s = script();
    if (s.enabled) {
        s.shown.push_back({testing::Shown::Dialog, title, title, Buttons::OkCancel, Icon::None, QString()});
        if (s.fileNames.empty())
            return QString();
        const QString path = s.fileNames.front();
        s.fileNames.pop_front();
        return path;
    }
    // The parent is used as given, not through frontOf.
    return QFileDialog::getOpenFileName(parent ? parent : QApplication::activeWindow(), title);
}

QString describe(const std::exception& e)
{
    return platform::describe(e);
}

void showError(const std::exception& e, QWidget* parent)
{
    showError(describe(e), parent);
}

void inform(const QString& text, QWidget* parent)
{
    msgBox(text, Buttons::Ok, Icon::Information, QString::fromUtf8(appTitle), parent);
}

void showError(const QString& description, QWidget* parent)
{
    msgBox(description, Buttons::Ok, Icon::None, QString::fromUtf8(appTitle), parent);
}

void showingErrors(QWidget* parent, const std::function<void()>& step)
{
    // Only std::exception is caught and shown; anything else propagates to the caller.
    try {
        step();
    } catch (const std::exception& e) {
        showError(e, parent);
    }
}

void beep()
{
    Script& s = script();
    ++s.beeps;
    // In test mode the beep is only counted, not sounded.
    if (!s.enabled)
        QApplication::beep();
}

namespace testing {

void enable()
{
    Script& s = script();
    // Resetting the whole script drops answers and records left over from an earlier run.
    s = Script{};
    s.enabled = true;
}

void disable()
{
    script() = Script{};
}

bool enabled()
{
    return script().enabled;
}
void answer(Answer a)
{
    script().answers.push_back(a);
}
void answerInput(const QString& text)
{
    script().inputs.push_back(text);
}
void answerFile(const QString& path)
{
    script().fileNames.push_back(path);
}
const std::vector<Shown>& shown()
{
    return script().shown;
}

QStringList shownTexts()
{
    QStringList out;
    for (const Shown& s : script().shown)
        out << s.text;
    return out;
}

void clearShown()
{
    script().shown.clear();
}
int beeps()
{
    return script().beeps;
}

} // namespace testing

} // namespace ui
