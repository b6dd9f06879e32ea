#pragma once
// The language screen (view state 8, form 179): one button per language of
// the election, each captioned in its own language (at most ten; languages
// after the tenth get none), a header and a Start button in the language last
// touched, and the election's ballot count. Touching a language makes it the
// terminal's ballot language; Start goes on to the party screen (open
// primary), the audio ballot (an audio-ballot card) or the instruction screen.
//
// Opening it resets the ballot language to the election's default. Each
// handler catches its own failures: the text goes to the audit log and the
// voter-side fatal path (card ejected, error screen).

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "terminal/TouchFormView.h"

class CButtonElement;
class CCastwellTextSet;
class CColorStyle;
class CElectionDoc;
class CGridStyle;
class CTextElement;
class CTextStyle;

class CLangSelView : public CTouchFormView {
public:
    enum {
        IDD = 179,
        IDC_COUNTER = 1028,
        IDC_COUNTER_LABEL = 1080,
        IDC_HEADER = 1076,
        IDC_START = 1052,
        IDC_FIRST_LANGUAGE = 1054,  // 1054 to 1063: left column even, right column odd
    };
    static constexpr int kMaxLanguages = 10;

    struct LanguageSlot {
        int groupBox = 0;
        int languageId = -1;
    };

    explicit CLangSelView(QWidget* parent = nullptr);
    ~CLangSelView() override;

    void OnInitialUpdate() override;
    void OnDraw(QPainter& painter, const RECT& update) override;
    void OnLButtonDown(QPoint point) override;
    void OnLButtonUp(QPoint point) override;

    // Shows the header, the counter label and the Start caption in the
    // terminal's current ballot language (empty texts for a language without
    // screen texts); the language buttons keep their captions.
    void ApplyLanguage();

    // What the screen shows, for the tests.
    const std::vector<std::unique_ptr<CButtonElement>>& LanguageButtons() const { return m_languageButtons; }
    const std::array<LanguageSlot, kMaxLanguages>& Slots() const { return m_slots; }
    CButtonElement* StartButton() const { return m_startButton.get(); }
    CTextElement* Header() const { return m_header.get(); }
    CTextElement* CounterLabel() const { return m_counterLabel.get(); }
    const std::string& GetLastError() const { return m_strError; }

    std::string m_strCounter;

private:
    void BuildScreen();
    void MakeStyles();
    // Start: the party screen, the audio ballot or the instructions.
    void GoOn();
    void Fail(const std::string& text);
    CElectionDoc* Document() const;

    std::string m_strError;
    std::unique_ptr<CButtonElement> m_startButton;
    std::unique_ptr<CTextElement> m_counterLabel;
    std::unique_ptr<CTextElement> m_header;
    std::vector<std::unique_ptr<CButtonElement>> m_languageButtons;
    std::unique_ptr<CColorStyle> m_color;
    std::unique_ptr<CGridStyle> m_grid;
    std::unique_ptr<CTextStyle> m_textStyle;
    std::array<LanguageSlot, kMaxLanguages> m_slots{};
};
