#pragma once
// The voter's instructions (view state 5): the election's name, the
// voter's precinct and - for a voter with a party - the party, the
// instructions, and the Start button that opens the ballot (state 3).
// Texts are in the voter's language. The election total stands in the
// top-left corner.

#include <memory>
#include <string>

#include "ballot/BallotWindow.h"
#include "ballot/ElementRect.h"
#include "terminal/TouchFormView.h"

class CButtonElement;
class CScreenTextStyles;
class CTextElement;
class QPainter;

class CVoterInstrView : public CTouchFormView {
public:
    enum {
        IDD = 140,
        IDC_ELECTION_NAME = 1011,
        IDC_PRECINCT_NAME = 1012,
        IDC_ELECTION_LABEL = 1017,
        IDC_PRECINCT_LABEL = 1018,
        IDC_PARTY_LABEL = 1019,
        IDC_PUBLIC_COUNT = 1028,
        IDC_INSTRUCTIONS = 1029,
        IDC_START = 1052,
        IDC_BUTTON_HEADER = 1061,
        IDC_COUNTER_LABEL = 1080,
        IDC_PARTY_NAME = 1083,
    };

    explicit CVoterInstrView(QWidget* parent = nullptr);
    ~CVoterInstrView() override;

    void OnInitialUpdate() override;
    void OnDraw(QPainter& painter, const RECT& update) override;
    void OnLButtonDown(QPoint point) override;
    void OnLButtonUp(QPoint point) override;

    CButtonElement* GetStartButton() const { return m_startButton.get(); }
    CTextElement* PartyLabel() const { return m_partyLabel.get(); }
    CTextElement* PartyName() const { return m_partyName.get(); }
    CTextElement* PrecinctName() const { return m_precinctName.get(); }
    CTextElement* ElectionName() const { return m_electionName.get(); }
    CTextElement* Instructions() const { return m_instructions.get(); }

    std::string m_strPublicCount;
    std::string m_strError;

private:
    void Build();
    RECT AreaOf(int id) const;
    void ReportFailure(const std::string& text);

    std::unique_ptr<CScreenTextStyles> m_styles;
    std::unique_ptr<CButtonElement> m_startButton;
    std::unique_ptr<CTextElement> m_electionName;
    std::unique_ptr<CTextElement> m_counterLabel;
    std::unique_ptr<CTextElement> m_instructions;
    std::unique_ptr<CTextElement> m_buttonHeader;
    std::unique_ptr<CTextElement> m_electionLabel;
    std::unique_ptr<CTextElement> m_precinctLabel;
    std::unique_ptr<CTextElement> m_partyLabel;
    std::unique_ptr<CTextElement> m_precinctName;
    std::unique_ptr<CTextElement> m_partyName;
};
