/*
 * Runs a modal dialog that collects a name from touches on a painted keyboard. Initialisation
 * reads the screen texts and ballot style, then builds the button, key grid and two text elements
 * at the places of hidden template controls. A touch on a key yields its caption, which edits the
 * typed name, and the label is then refreshed. Releasing the button ends the dialog. The heading,
 * key captions and any starting name must be set before initialisation, which hands the first two
 * to the elements.
 */
#include "ballot/writein/WriteInDlg.h"

#include <QLabel>
#include <QPainter>

#include "ballot/ButtonElement.h"
#include "ballot/TextElement.h"
#include "ballot/keys/KeyDialogStyles.h"
#include "ballot/keys/KeyGrid.h"
#include "ballot/style/BallotStyle.h"
#include "ballot/style/ColorStyle.h"
#include "ballot/style/GridStyle.h"
#include "ballot/style/StyleSheet.h"
#include "ballot/style/TextStyle.h"
#include "election/CastwellTextSet.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "election/util/HostPattern.h"
#include "platform/MessageBox.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"

namespace {

using Item = CDialogTemplate::Item;
using Kind = CDialogTemplate::Kind;

// Built on the first call and shared by later dialogs. The group boxes serve only as position
// markers for the painted elements.
const CDialogTemplate& Template130() {
    static const CDialogTemplate dialog(
        273, 268, "MS Sans Serif", 14,
        {
            Item{CWriteInDlg::kKeyboardArea, Kind::GroupBox, "KEYBOARD", 10, 105, 252, 126},
            Item{CWriteInDlg::kTypedName, Kind::Text, "", 10, 90, 252, 12},
            Item{CWriteInDlg::kButtonArea, Kind::GroupBox, "", 65, 240, 145, 20},
            Item{CWriteInDlg::kInstructionArea, Kind::GroupBox, "", 10, 7, 252, 59},
            Item{CWriteInDlg::kHeadingArea, Kind::GroupBox, "", 10, 71, 252, 15},
        },
        false);
    return dialog;
}

// The keyboard style of the write-in dialog: five rows of seven keys.
constexpr std::uint16_t kRows = 5;
constexpr std::uint16_t kColumns = 7;

// The number put after a heading: inside a rich text's last group, else
// after a blank.
std::string WithNumber(const std::string& heading, int number) {
    const std::string suffix = " " + std::to_string(number);
    const std::size_t close = heading.rfind('}');
    // Only a heading that begins with the rich text marker gets the number before its last brace:
    // "{\rtf1 Name}" with 2 becomes "{\rtf1 Name 2}". Appended after the brace, the number would
    // fall outside the document. A plain "Name" becomes "Name 2".
    if (heading.rfind("{\\rtf", 0) == 0 && close != std::string::npos)
        return heading.substr(0, close) + suffix + heading.substr(close);
    return heading + suffix;
}

}  // namespace

CWriteInDlg::CWriteInDlg(CElectionDoc* document, int languageId, QWidget* parent)
    : CKeyGridDialog(parent), m_document(document), m_languageId(languageId) {
    Template130().Build(this);
    // Hidden controls keep their geometry, which AreaOf reads later to place the painted elements.
    for (int id : {kKeyboardArea, kButtonArea, kInstructionArea, kHeadingArea}) GetDlgItem(this, id)->hide();
    m_nameLabel = static_cast<QLabel*>(GetDlgItem(this, kTypedName));
    // Stops Qt from detecting markup in the name and showing it as formatted text.
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setWordWrap(false);
    m_styles = std::make_unique<CKeyDialogStyles>(kRows, kColumns);
}

CWriteInDlg::~CWriteInDlg() = default;

std::string CWriteInDlg::LineHeading(const std::string& heading1, const std::string& heading2, int lines, int line) {
    if (lines <= 1) return heading1;
    std::string heading;
    if (ExpandHostPattern(heading2, {static_cast<long long>(line)}, heading)) return heading;
    return WithNumber(heading1, line);
}

int CWriteInDlg::DoModal() {
    OnInitDialog();
    return exec();
}

// The lookup needs a non-const dialog; only the control's geometry is read through it.
QRect CWriteInDlg::AreaOf(int id) const { return GetDlgItem(const_cast<CWriteInDlg*>(this), id)->geometry(); }

// The styles are linked by raw pointers, colour to grid and grid to text style, so they are made
// in that order and owned by the dialog, not by the text elements that use them.
void CWriteInDlg::MakeHeadingStyles() {
    m_headingColor = std::make_unique<CColorStyle>(ColorRef(0, 0, 0));
    m_headingGrid = std::make_unique<CGridStyle>(nullptr, m_headingColor.get(), nullptr, CGridStyle::kPlainBands, 15,
                                                 1, 1, 0, 1, 0, CGridStyle::Edges{}, CGridStyle::Edges{});
    m_headingTextStyle = std::make_unique<CTextStyle>(m_headingGrid.get(), nullptr, 5, 1, 1, 0);
}

void CWriteInDlg::OnInitDialog() {
    CoverParent();

    CDaoDatabase* database = m_document ? m_document->GetDatabase() : nullptr;
    CStyleSheet* sheet = m_document ? m_document->GetStyleSheet() : nullptr;
    if (!database || !sheet) ThrowInternalError();
    CCastwellTextSet texts(database);
    // The language has to be set before Open, which selects the row by it.
    texts.m_LanguageIDParam = static_cast<std::int16_t>(m_languageId);
    texts.Open();
    if (texts.IsEOF()) ThrowInternalError();

    // The button and the key grid are made only when absent, so an existing one is kept.
    if (!m_button) {
        const CBallotStyle& ballot = sheet->m_ballotStyle;
        // The icon name and show flag come with the caption; no button loads an icon.
        m_button = std::make_unique<CButtonElement>(RECT::FromQRect(AreaOf(kButtonArea)), texts.m_WID_ButtonText,
                                                    ballot.GetButtonText(BallotButton::Done).icon,
                                                    ballot.GetButtonStyle(BallotButton::Done));
        m_button->Enable(this, true);
    }
    // The wide keys take their captions here; Type later compares touches with the same members,
    // so changing a caption after this point would leave its key unrecognised.
    if (!m_keyGrid)
        m_keyGrid = std::make_unique<CKeyGrid>(RECT::FromQRect(AreaOf(kKeyboardArea)), CKeyGrid::kLetters,
                                               m_styles->Keyboard(), -1, -1, m_bottomKeyCaption, m_upperKeyCaption);

    MakeHeadingStyles();
    if (m_instructionText || m_headingText) ThrowInternalError();
    m_instructionText = std::make_unique<CTextElement>(RECT::FromQRect(AreaOf(kInstructionArea)),
                                                       texts.m_WID_Instructions, m_headingTextStyle.get(), nullptr,
                                                       -1, 1, -1, 0, false);
    m_headingText = std::make_unique<CTextElement>(RECT::FromQRect(AreaOf(kHeadingArea)), m_heading,
                                                   m_headingTextStyle.get(), nullptr, -1, 1, -1, 0, false);
    // Closed only after the button and the instruction element have been given their texts from
    // the row.
    texts.Close();
    ShowTypedName();
}

void CWriteInDlg::ShowTypedName() { m_nameLabel->setText(AnsiToQString(m_typedName)); }

void CWriteInDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    const RECT all = RECT::FromQRect(rect());
    // These elements are not widgets, so the dialog paints them itself; the typed name is a child
    // label and draws on its own. The null tests allow a paint before initialisation.
    if (m_button) m_button->Draw(painter, all);
    if (m_instructionText) m_instructionText->Draw(painter, all);
    if (m_headingText) m_headingText->Draw(painter, all);
    if (m_keyGrid) m_keyGrid->Draw(painter, all);
}

void CWriteInDlg::Type(const std::string& caption) {
    if (caption.empty()) return;
    // If both wide keys carry the same caption, the touch counts as the space key and nothing is
    // deleted.
    if (caption == m_upperKeyCaption && caption != m_bottomKeyCaption) {
        if (!m_typedName.empty()) m_typedName.pop_back();
        return;
    }
    const std::string typed = caption == m_bottomKeyCaption ? " " : caption;
    // Checked before anything is added, so a refused key leaves the name whole: at 39 characters a
    // one-character key still fits, at 40 it does not. Deleting returns earlier and works on a
    // full name.
    if (m_typedName.size() + typed.size() > kMaxNameLength) return;
    if (typed == " " && (m_typedName.empty() || m_typedName.back() == ' ')) return;
    m_typedName += typed;
}

void CWriteInDlg::OnLButtonDown(QPoint point) {
    if (m_button) m_button->OnLButtonDown(this, point);
    if (!m_keyGrid) return;
    const std::string caption = m_keyGrid->OnLButtonDown(this, point);
    // No caption means there is nothing to type, so the name and its label stay as they are.
    if (caption.empty()) return;
    Type(caption);
    ShowTypedName();
}

void CWriteInDlg::OnLButtonUp(QPoint point) {
    // Ending the dialog does not destroy it, so the key grid can still be given its release
    // afterwards.
    if (m_button && m_button->OnLButtonUp(this, point)) OnOK();
    if (m_keyGrid) m_keyGrid->OnLButtonUp(this);
}

void CWriteInDlg::OnOK() {
    // One removal is enough for typed input, because Type refuses a second space in a row.
    if (!m_typedName.empty() && m_typedName.back() == ' ') m_typedName.pop_back();
    ShowTypedName();
    done(IDOK);
}

// Replaces Qt's own rejected code with the one DoModal promises. The typed name is left as it
// stands, so the caller must go by the result and not by whether the name is empty.
void CWriteInDlg::reject() { done(IDCANCEL); }
