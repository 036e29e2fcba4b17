#pragma once

#include <QString>
#include <QThread>

// The system-information tool the about box starts; nothing happens when it is not there.
extern const QString SystemInfoToolPath;

// Starts the system-information tool and ends; touches no program data.
class TThreadRun : public QThread {
    Q_OBJECT
public:
    using QThread::QThread;

protected:
    void run() override;
};

// The last launcher started; launchers live until the program ends.
extern TThreadRun *ThreadRun;

// Creates and starts a launcher and returns at once.
void StartSystemInfo();
