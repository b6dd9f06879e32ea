#pragma once
// The polls-open screen (view state 1): the election's name and the vote
// centre in a frame, and for every language of the election its greeting
// (stacked upwards, the first language lowest) and its invitation to insert
// the card (stacked downwards, the first language highest). While a card is
// being read the invitations give way to the languages' "reading" texts.
// The hand picture stands 10 pixels below the lower of those two lists.
// The election total and the counter batch stand in the top-left corner.
// While a voter's card has been given back because no ballot can be stored,
// the reason stands below the hand, for the poll worker.

#include <memory>
#include <string>
#include <vector>

#include "terminal/FormView.h"

class CScreenTextStyles;
class CTextElement;
class QPainter;

class COpenPollView : public CFormView {
public:
    enum {
        IDD = 142,
        IDC_ELECTION_NAME = 1011,
        IDC_ELECTION_CAPTION = 1017,
        IDC_COUNTER_LABEL = 1023,
        IDC_PUBLIC_COUNT = 1028,
        IDC_FIRST_LIST = 1031,
        IDC_VOTE_CENTER_CAPTION = 1033,
        IDC_VOTE_CENTER = 1034,
        IDC_UNIT_CAPTION = 1035,
        IDC_UNIT = 1036,
        IDC_WAITING_LIST = 1056,
        IDC_HAND = 1060,
    };

    explicit COpenPollView(QWidget* parent = nullptr);
    ~COpenPollView() override;

    void OnInitialUpdate() override;
    void OnDraw(QPainter& painter);

    using TextList = std::vector<std::unique_ptr<CTextElement>>;
    const TextList& FirstList() const { return m_firstList; }
    const TextList& WaitingList() const { return m_waitingList; }
    const TextList& ReadingList() const { return m_readingList; }
    CTextElement* ElectionName() const { return m_electionName.get(); }
    CTextElement* VoteCenter() const { return m_voteCenter.get(); }
    // The words for the poll worker while no ballot can be stored, or null.
    CTextElement* StorageNotice() const { return m_storageNotice.get(); }

    std::string m_strPublicCount;
    std::string m_strCounterLabel;
    std::string m_strUnit;
    std::string m_strError;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Build();

    std::unique_ptr<CScreenTextStyles> m_styles;
    TextList m_firstList, m_waitingList, m_readingList;
    std::unique_ptr<CTextElement> m_electionName;
    std::unique_ptr<CTextElement> m_voteCenter;
    std::unique_ptr<CTextElement> m_storageNotice;
};
