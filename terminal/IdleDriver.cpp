#include "terminal/IdleDriver.h"

#include <QApplication>
#include <QEvent>

#include "election/util/FileTrace.h"

namespace {
int g_modalDepth = 0;
}

CModalScope::CModalScope() {
    ++g_modalDepth;
}
CModalScope::~CModalScope() {
    --g_modalDepth;
}
int CModalScope::Depth() {
    return g_modalDepth;
}

CIdleDriver::CIdleDriver(Turn turn, Clock clock) : m_turn(std::move(turn)), m_clock(std::move(clock)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CIdleDriver::RunTurn);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

CIdleDriver::~CIdleDriver() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void CIdleDriver::Start() {
    m_running = true;
    Arm(0);
}

void CIdleDriver::Stop() {
    m_running = false;
    m_timer.stop();
}

bool CIdleDriver::InsideModalLoop() {
    return g_modalDepth > 0 || QApplication::activeModalWidget() != nullptr;
}

void CIdleDriver::Arm(int delayMs) {
    if (m_running && !m_timer.isActive())
        m_timer.start(delayMs);
}

void CIdleDriver::RunTurn() {
    m_timer.stop();  // a turn run by hand takes the armed one's place
    if (!m_running || m_inTurn || InsideModalLoop())
        return;  // the next event after the modal loop arms it again
    m_inTurn = true;
    const auto start = m_clock();
    bool more = false;
    try {
        more = m_turn();
    } catch (...) {
        // The turn reports its own failures; nothing may escape into the event loop.
        TraceNoThrow("CIdleDriver: a turn failed\n");
    }
    const auto elapsed = m_clock() - start;
    m_inTurn = false;
    if (more)
        Arm(NextDelayMs(elapsed));
}

bool CIdleDriver::eventFilter(QObject* watched, QEvent* event) {
    // Any event but the driver's own timer arms a turn when none is armed.
    if (watched != &m_timer && watched != this && event->type() != QEvent::DeferredDelete && m_running &&
        !m_inTurn && !m_timer.isActive() && !InsideModalLoop())
        Arm(0);
    return false;
}
