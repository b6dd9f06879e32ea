#include "terminal/BallotTouch.h"

#include "ballot/Ballot.h"
#include "ballot/BallotWindow.h"
#include "ballot/Consideration.h"
#include "ballot/writein/WriteInDlg.h"
#include "election/CastwellTextSet.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "election/util/HostPattern.h"
#include "platform/MessageBox.h"

CBallotTouch::CBallotTouch(CElectionDoc& document, CBallotWindow& window, QWidget* dialogParent)
    : m_document(document),
      m_window(window),
      m_dialogParent(dialogParent),
      m_runWriteIn([](CWriteInDlg& dialog) { return dialog.DoModal(); }) {}

std::string CBallotTouch::LineText(const std::string& wrapper, const std::string& name) {
    const std::string shown = name.empty() ? std::string(CConsideration::kBlankWriteIn) : name;
    std::string text;
    if (ExpandHostPattern(wrapper, {shown}, text) && wrapper.find("%s") != std::string::npos)
        return text;
    return shown;  // a wrapper that takes no name, or another conversion, is not used
}

void CBallotTouch::BlankLines(CConsideration& choice, const std::string& wrapper) {
    for (int line = 0; line < choice.GetLineCount(); ++line) {
        choice.SetLineText(line, LineText(wrapper, ""));
        choice.SetWriteInValue(line, "");
    }
}

CBallotTouch::Result CBallotTouch::OnTouchDown(CBallot& ballot, QPoint point, int languageId) {
    ballot.OnLButtonDown(&m_window, point);
    ballot.OnNavigationDown(&m_window, point);
    CConsideration* choice = ballot.HitTestConsideration(point);
    if (!choice || !choice->IsWriteIn())
        return kDone;

    if (!m_document.GetDatabase())
        ThrowInternalError();
    CCastwellTextSet texts(m_document.GetDatabase());
    texts.m_LanguageIDParam = static_cast<std::int16_t>(languageId);
    texts.Open();
    if (texts.IsEOF())
        ThrowInternalError();
    const std::string wrapper = texts.m_BF_WriteInWrapper;
    Result result = kDone;
    if (choice->GetState() == 1) {
        if (m_paintNow)
            m_paintNow();
        const int lines = choice->GetLineCount();
        for (int line = 0; line < lines; ++line) {
            // A dialog of its own for each line: its elements are made once, as it opens.
            CWriteInDlg dialog(&m_document, languageId, m_dialogParent);
            dialog.m_upperKeyCaption = texts.m_WID_BackSpaceText;
            dialog.m_bottomKeyCaption = texts.m_WID_SpaceText;
            dialog.m_heading = CWriteInDlg::LineHeading(texts.m_WID_Heading1Text, texts.m_WID_Heading2Text, lines, line + 1);
            dialog.m_typedName.clear();
            const int answer = m_runWriteIn(dialog);
            if (answer == IDOK && !dialog.m_typedName.empty()) {
                choice->SetLineText(line, LineText(wrapper, dialog.m_typedName));
                choice->SetWriteInValue(line, dialog.m_typedName);
            } else if (answer == IDOK) {
                // A confirmed empty name: the choice is not wanted after all.
                ballot.OnLButtonDown(&m_window, point);
                BlankLines(*choice, wrapper);
                break;
            } else if (answer == -1 || answer == 3) {
                result = kWriteInFailed;
                break;
            }
        }
    } else {
        BlankLines(*choice, wrapper);
    }
    texts.Close();
    m_window.InvalidateRect(choice->rect.ToQRect(), false);
    return result;
}
