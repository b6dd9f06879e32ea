/*
 * Builds display texts with one shared set of styles, opens the screen texts of a language,
 * formats the election total and reports failures. MakeText uses the styles owned by the
 * CScreenTextStyles object, so that object should live as long as the texts made from it;
 * TextInPlaceOf adds the step of taking over a form control's rectangle.
 */
#include "terminal/ScreenTextStyles.h"

#include <cstdio>

#include "ballot/TextElement.h"
#include "ballot/style/ColorStyle.h"
#include "ballot/style/GridStyle.h"
#include "ballot/style/TextStyle.h"
#include "election/CastwellTextSet.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "terminal/CastwellApp.h"
#include "terminal/FormView.h"

// The initialisers follow the order of the members, because the grid needs the colour and the text
// style needs the grid.
CScreenTextStyles::CScreenTextStyles(bool fitHeight)
    : m_black(std::make_unique<CColorStyle>(ColorRef(0, 0, 0))),
      m_grid(std::make_unique<CGridStyle>(nullptr, m_black.get(), nullptr, CGridStyle::kPlainBands, 15, 1, 1, 0, 1, 0,
                                          CGridStyle::Edges{}, CGridStyle::Edges{})),
      m_text(std::make_unique<CTextStyle>(m_grid.get(), nullptr, 5, fitHeight ? 1 : 0, 1, 0)) {}

CScreenTextStyles::~CScreenTextStyles() = default;

std::unique_ptr<CTextElement> CScreenTextStyles::MakeText(const RECT& r, const std::string& text, int clipLines) const {
    return std::make_unique<CTextElement>(r, text, m_text.get(), nullptr, -1, clipLines, -1, 0, false);
}

std::unique_ptr<CTextElement> CScreenTextStyles::TextInPlaceOf(CFormView& form, int id, const std::string& text) const {
    QWidget* control = form.Control(id);
    if (!control)
        ThrowInternalError();
    // The rectangle is copied before the control is deleted. Afterwards the form no longer has
    // this control, so the call works once per id.
    const RECT place = RECT::FromQRect(control->geometry());
    delete control;
    return MakeText(place, text);
}

std::unique_ptr<CCastwellTextSet> OpenScreenTexts(CElectionDoc* document, int language) {
    CDaoDatabase* database = document ? document->GetDatabase() : nullptr;
    if (!database)
        ThrowInternalError();
    auto texts = std::make_unique<CCastwellTextSet>(database);
    texts->m_LanguageIDParam = static_cast<std::int16_t>(language);
    texts->Open();
    if (texts->IsEOF())
        ThrowInternalError();
    return texts;
}

std::string PublicCountText(int count) {
    // Room for any int: a value above 99999999 is shown with all its digits, not cut. Example:
    // 1234 gives 00001234.
    char text[16];
    std::snprintf(text, sizeof(text), "%08d", count);
    return text;
}

void ReportScreenFailure(const std::string& text) {
    CCastwellApp* app = CCastwellApp::Instance();
    try {
        // Without an application or an open document the audit entry is skipped; the fatal report
        // needs the application alone.
        if (app && app->GetDocument())
            app->GetDocument()->WriteAudit(text);
    } catch (...) {
        // The audit log's own failure must not hide the one being reported.
    }
    if (app)
        app->ReportFatalError(text);
}
