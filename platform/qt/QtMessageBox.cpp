/*
 * Shows the platform's message box as a QMessageBox. The installed presenter passes each request
 * to the GUI thread, where ShowBox translates the style bits into an icon and buttons, runs the
 * box and turns the pressed button back into the platform's id.
 */
#include "platform/qt/QtMessageBox.h"

#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/qt/GuiThreadCall.h"

namespace {

// Ties a Qt button to the id the caller expects, so one list serves both for adding buttons and
// for reading the answer.
struct BoxButton {
    QMessageBox::StandardButton button;
    int id;
};

int ShowBox(const std::string& text, const std::string& caption, unsigned style) {
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(caption));
    box.setTextFormat(Qt::PlainText);  // texts from files and from the host are never markup
    box.setText(QString::fromStdString(text));
    // The style packs its choices in nibbles: this one picks the icon, the lowest one the buttons.
    // An unlisted value gives no icon, or a lone OK button.
    switch (style & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    std::vector<BoxButton> buttons;
    switch (style & 0xF) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
    }
    for (const BoxButton& entry : buttons)
        box.addButton(entry.button);
    if (style & MB_SETFOREGROUND) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    const int pressed = box.exec();
    for (const BoxButton& entry : buttons) {
        if (pressed == entry.button)
            return entry.id;
    }
    // Closed without a button: the box's cancel answer, as the platform gives it.
    return (style & 0xF) == MB_OK ? IDOK : IDCANCEL;
}

}  // namespace

void InstallQtMessageBoxPresenter() {
    // Capturing by reference works because CallOnGuiThread returns only after the box has closed.
    SetMessageBoxPresenter([](const std::string& text, const std::string& caption, unsigned style) {
        return CallOnGuiThread([&] { return ShowBox(text, caption, style); });
    });
}
