#pragma once

// SIGTERM and SIGHUP: the system ends the program (a shutdown, a closed terminal, a service
// manager). A signal handler may do next to nothing safely, so it only writes the signal's number
// to a socket pair; the event loop reads it and the window ends as at the end of a desktop session,
// with the recovery copy written first.

#include <QObject>

class QSocketNotifier;

class TTerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one object at a time. The previous handlers come back when it goes.
    explicit TTerminationSignals(QObject *parent = nullptr);
    ~TTerminationSignals() override;

Q_SIGNALS:
    // On the interface thread, once per signal received.
    void Terminate(int signalNumber);

private:
    void readSignals();
    QSocketNotifier *m_notifier = nullptr;
};
