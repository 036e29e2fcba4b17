#include "Application.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <optional>

// Widget tests need the application object before any widget exists.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing and running the tests needs no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The windows read and write the supplier catalogue in the user's data folder: never the
    // real one. The test program run as the program keeps the one its parent gave it.
    const bool recoveryChild = argc > 1 && qstrcmp(argv[1], kRecoveryChildFlag) == 0;
    std::optional<QTemporaryDir> dataHome;
    if (!recoveryChild) {
        dataHome.emplace();
        qputenv("XDG_DATA_HOME", dataHome->path().toLocal8Bit());
    }
    // Numbers follow the system's regional settings; the tests choose theirs through the default
    // locale, so the machine's own must not take over.
    qputenv("LC_ALL", "C");
    TApplication app(argc, argv);
    if (recoveryChild)
        return RunRecoveryChild(QCoreApplication::arguments().mid(2));
    return RUN_ALL_TESTS();
}
