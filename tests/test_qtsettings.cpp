// Qt's own dialogs keep no settings: the open-file dialog, which Qt makes save
// its folders and sizes on every close, leaves nothing in the user's folders.
#include "lib/openfiledialog.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

constexpr char kChildFlag[] = "ZEMLEVID_TEST_OWN_HOME";

// The part that runs in a child with a home and configuration folder of its
// own, started by the test below; skipped in an ordinary run.
TEST(QtSettingsInOwnHome, FileDialogOpenedAndClosed) {
    if (!qEnvironmentVariableIsSet(kChildFlag)) GTEST_SKIP() << "runs in the child of NothingInTheUsersFolders";
    OnNextModal([](QWidget* dialog) { dialog->close(); });
    EXPECT_TRUE(ChooseFileToOpen(nullptr, QStringLiteral("Картинки (*.bmp)")).isEmpty());
    // Qt does write settings in a format the program leaves alone: this one
    // must land in the child's own folder, or the check would prove nothing.
    QSettings probe(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("probe"));
    probe.setValue(QStringLiteral("written"), true);
    probe.sync();
    EXPECT_EQ(probe.status(), QSettings::NoError);
}

TEST(QtSettings, NothingInTheUsersFolders) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + "/config");
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + "/cache");
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + "/data");
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QString::fromLatin1(kChildFlag), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=QtSettingsInOwnHome.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
    ASSERT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();

    // (Caches of other libraries, such as the font cache, may come and go.)
    QStringList files;
    for (const QString& folder : {home.path(), home.path() + "/config"}) {
        QDirIterator all(folder, QDir::Files | QDir::Hidden);
        while (all.hasNext()) files << all.next().mid(home.path().size() + 1);
    }
    files.sort();
    EXPECT_EQ(files.join(", ").toStdString(), "config/probe.ini");
}

}  // namespace
