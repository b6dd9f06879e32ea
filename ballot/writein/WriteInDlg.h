#pragma once
// The dialog in which a voter types the name of a write-in candidate on the
// touch screen: the election's instruction text and a heading, the name typed
// so far, a letter keyboard (a key grid whose two wide keys delete and type a
// space) and one button styled like the ballot's Done Voting button, which
// ends the dialog with the name.
//
// The caller sets the heading, the two wide keys' captions and the typed name
// before it runs the dialog; LineHeading makes the heading of a write-in line.
// Typing follows these rules:
//   - the space key adds a space only after a character that is not one, so
//     a name never starts with a space and never holds two in a row;
//   - the delete key takes the last character off (nothing on an empty name);
//   - a name holds at most kMaxNameLength characters: a key that would make
//     it longer is refused;
//   - the button drops one trailing space and ends the dialog with IDOK.
// Escape or closing the window ends it with IDCANCEL.

#include <cstddef>
#include <memory>
#include <string>

#include "ballot/keys/KeyGridDialog.h"

class CButtonElement;
class CColorStyle;
class CElectionDoc;
class CGridStyle;
class CKeyDialogStyles;
class CKeyGrid;
class CTextElement;
class CTextStyle;
class QLabel;

class CWriteInDlg : public CKeyGridDialog {
public:
    static constexpr int kTemplateId = 130;
    static constexpr std::size_t kMaxNameLength = 40;

    // Control ids of template 130.
    enum : int {
        kKeyboardArea = 1001,
        kTypedName = 1002,
        kButtonArea = 1053,
        kInstructionArea = 1062,
        kHeadingArea = 1066,
    };

    // document: the open election (its screen texts and ballot style);
    // languageId: the language the texts are read in.
    CWriteInDlg(CElectionDoc* document, int languageId, QWidget* parent = nullptr);
    ~CWriteInDlg() override;

    // The heading of line `line` (from 1) of a write-in with `lines` lines:
    // heading1 for a single line, else heading2 with the line number for its
    // one "%d" ("%%" gives "%"). A heading2 that takes anything else is not
    // used: heading1 and the number are shown instead.
    static std::string LineHeading(const std::string& heading1, const std::string& heading2, int lines, int line);

    // Initialises the dialog, then runs it: IDOK with the name in
    // m_typedName, IDCANCEL otherwise. Initialisation failures are thrown
    // before the dialog shows.
    int DoModal();

    // Fills the dialog over its parent's window and makes its elements from
    // the screen texts of the language and the ballot style. No screen-text
    // row for the language, no open election, or text elements made already
    // raise the internal error.
    void OnInitDialog();

    // A touch at point (client coordinates) and its release, as the mouse
    // handlers pass them on.
    void OnLButtonDown(QPoint point) override;
    void OnLButtonUp(QPoint point) override;
    // Drops one trailing space and ends the dialog with IDOK.
    void OnOK();
    // Escape and closing the window: IDCANCEL.
    void reject() override;

    std::string m_typedName;
    std::string m_heading;
    std::string m_upperKeyCaption;   // the wide key that deletes
    std::string m_bottomKeyCaption;  // the wide key that types a space

    CKeyGrid* GetKeyGrid() const { return m_keyGrid.get(); }
    CButtonElement* GetButton() const { return m_button.get(); }
    CTextElement* GetInstructionText() const { return m_instructionText.get(); }
    CTextElement* GetHeadingText() const { return m_headingText.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect AreaOf(int id) const;
    void MakeHeadingStyles();
    // What a key's caption does to the typed name.
    void Type(const std::string& caption);
    void ShowTypedName();

    CElectionDoc* m_document;
    int m_languageId;
    QLabel* m_nameLabel = nullptr;
    std::unique_ptr<CKeyDialogStyles> m_styles;
    std::unique_ptr<CKeyGrid> m_keyGrid;
    std::unique_ptr<CButtonElement> m_button;
    std::unique_ptr<CTextElement> m_instructionText;
    std::unique_ptr<CTextElement> m_headingText;
    std::unique_ptr<CColorStyle> m_headingColor;
    std::unique_ptr<CGridStyle> m_headingGrid;
    std::unique_ptr<CTextStyle> m_headingTextStyle;
};
