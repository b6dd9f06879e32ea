#include "terminal/BallotTouch.h"

#include "ballot/Ballot.h"
#include "ballot/BallotWindow.h"
#include "ballot/Consideration.h"
#include "ballot/writein/WriteInDlg.h"
#include "election/CastwellTextSet.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "platform/MessageBox.h"
#include "terminal/BallotView.h"
#include "terminal/ScreenTextStyles.h"

namespace {

// What a write-in dialog answers when it fails (or could not be shown).
bool DialogFailed(int result) { return result == -1 || result == 3; }

}  // namespace

CBallotTouch::CBallotTouch(CElectionDoc& document, CBallotWindow& window, QWidget* dialogParent)
    : m_document(document),
      m_window(window),
      m_dialogParent(dialogParent),
      m_runWriteIn([](CWriteInDlg& dialog) { return dialog.DoModal(); }) {}

void CBallotTouch::BlankLines(CConsideration& choice, const std::string& wrapper) {
    // The blank line the ballot was built with.
    const std::string blank = CElectionDoc::WriteInLineText(wrapper);
    for (int line = 0; line < choice.GetLineCount(); ++line) {
        choice.SetLineText(line, blank);
        choice.SetWriteInValue(line, "");
    }
}

int CBallotTouch::RunWriteIn(CWriteInDlg& dialog) {
    try {
        return m_runWriteIn(dialog);
    } catch (...) {
        return -1;  // the dialog could not be shown
    }
}

CBallotTouch::Result CBallotTouch::OnTouchDown(CBallot& ballot, QPoint point, int languageId) {
    ballot.OnLButtonDown(&m_window, point);
    ballot.OnNavigationDown(&m_window, point);
    CConsideration* choice = ballot.HitTestConsideration(point);
    if (!choice || !choice->IsWriteIn())
        return kDone;

    std::unique_ptr<CCastwellTextSet> openTexts = OpenScreenTexts(&m_document, languageId);
    const CCastwellTextSet& texts = *openTexts;
    const std::string wrapper = texts.m_BF_WriteInWrapper;
    if (choice->GetState() == 1) {
        if (m_paintNow)
            m_paintNow();
        const int lines = choice->GetLineCount();
        bool named = lines > 0;
        for (int line = 0; line < lines && named; ++line) {
            // A dialog of its own for each line: its elements are made once, as it opens.
            CWriteInDlg dialog(&m_document, languageId, m_dialogParent);
            dialog.m_upperKeyCaption = texts.m_WID_BackSpaceText;
            dialog.m_bottomKeyCaption = texts.m_WID_SpaceText;
            dialog.m_heading = CWriteInDlg::LineHeading(texts.m_WID_Heading1Text, texts.m_WID_Heading2Text, lines, line + 1);
            dialog.m_typedName.clear();
            const int answer = RunWriteIn(dialog);
            if (DialogFailed(answer))
                return kWriteInFailed;
            if (answer == IDOK && !dialog.m_typedName.empty()) {
                choice->SetLineText(line, CBallotView::WriteInLineText(wrapper, dialog.m_typedName));
                choice->SetWriteInValue(line, dialog.m_typedName);
            } else {
                named = false;  // an empty name, Escape or a closed dialog
            }
        }
        if (!named) {
            // The same touch takes the mark away again, as on the voter's
            // screen; a write-in left marked without a name (an issue the
            // mark locked) is unmarked, since it could never be recorded.
            ballot.OnLButtonDown(&m_window, point);
            if (choice->GetState() == 1)
                choice->SetState(0);
            BlankLines(*choice, wrapper);
        }
    } else {
        BlankLines(*choice, wrapper);
    }
    openTexts->Close();
    m_window.InvalidateRect(choice->rect.ToQRect(), false);
    return kDone;
}
