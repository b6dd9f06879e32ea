#pragma once
// The party screen of an open primary (view state 7, form 138): one button
// per party ballot of the card's levels, captioned with the party's text in
// the terminal's ballot language, three to a row from a quarter of the way
// down, at most 21 (seven rows). The form's controls are scaled to the
// screen. A touched button asks for confirmation (CPartyConfirmDlg); Proceed
// makes the party the card's, looks the ballot up again for it and goes on to
// the audio ballot (an audio-ballot card) or the instruction screen; Reselect
// Party leaves everything as it was.
//
// When no ballot exists for the chosen party, the card is released and the
// polls-open screen returns, as for a card without a ballot: the voter never
// gets another party's ballot. The terminal comes here only when a ballot
// boundary of the card's levels names a party (CCastwellApp::VoterChoosesParty);
// finding none all the same is an error of the screen's opening: a screen
// without buttons would hold the voter.

#include <memory>
#include <string>
#include <vector>

#include "terminal/TouchFormView.h"

class CButtonElement;
class CElectionDoc;

class COpenPrimView : public CTouchFormView {
public:
    enum {
        IDD = 138,
        IDC_PROMPT = 1000,
        IDC_COUNTER_CAPTION = 1023,
        IDC_COUNTER = 1028,
    };
    static constexpr int kMaxBallots = 21;
    static constexpr int kButtonsPerRow = 3;

    explicit COpenPrimView(QWidget* parent = nullptr);
    ~COpenPrimView() override;

    void OnInitialUpdate() override;
    void OnDraw(QPainter& painter, const RECT& update) override;
    void OnLButtonDown(QPoint point) override;
    void OnLButtonUp(QPoint point) override;

    // Confirms the ballot of the party behind button index and goes on.
    void FinishSelection(std::size_t index);

    const std::vector<std::unique_ptr<CButtonElement>>& Buttons() const { return m_buttons; }
    const std::vector<int>& PartyIds() const { return m_partyIds; }
    const std::string& GetLastError() const { return m_strError; }

    std::string m_strCounter;
    std::string m_strCounterCaption;
    std::string m_strBallotName;

private:
    void BuildScreen();
    void ScaleControls();
    void Fail(const std::string& text);

    std::vector<std::unique_ptr<CButtonElement>> m_buttons;
    std::vector<int> m_partyIds;
    std::string m_strError;
};
