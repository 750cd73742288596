/*
 * Checks which folder a file dialog starts in, using a temporary tree in place of the user's real
 * folders. Environment variables point the data folder and the home folder into that tree, then a
 * table of wanted paths is run through FileDialogStartFolder. The last checks look at the disk to
 * see which folders were made on the way.
 */
#include "ui/FileDialogStart.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kv::ui {
namespace {

// Sets an environment variable for the life of the object.
class EnvironmentScope {
public:
    EnvironmentScope(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        qputenv(name, value);
    }
    // A variable that was not set is removed again rather than left empty, since the two can be
    // told apart.
    ~EnvironmentScope() {
        if (m_had) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

TEST(FileDialogStartTest, StartsInAFolderThatIsThereOrInTheUsersDocuments) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString data = root.filePath(QStringLiteral("data"));
    const QString home = root.filePath(QStringLiteral("home"));
    const QString documents = home + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    ASSERT_TRUE(QDir().mkpath(data));
    // These scopes are declared after the temporary folder, so the environment is restored before
    // that folder is deleted.
    EnvironmentScope appData("ORLENT_COMMON_APPDATA", data.toUtf8());
    EnvironmentScope homeScope("HOME", home.toUtf8());
    EnvironmentScope config("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
    const QString product = data + QStringLiteral("/Brokmar/Orlent/38900/Data");
    const QString file = data + QStringLiteral("/saved.dp1");
    {
        // The inner block closes the file before the lookups start.
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* name;
        QString wanted;
        QString start;
    };
    // Only the product folder may be created. The path through ".." starts with the data folder's
    // name but resolves to "escaped" beside it, so it has to fall back to the documents.
    const Case cases[] = {
        {"an existing folder", data, data},
        {"an existing file gives its folder", file, data},
        {"the product's own folder is made", product, product},
        {"a folder gone elsewhere", root.filePath(QStringLiteral("usb/stick")), documents},
        {"no way out of the data folder", data + QStringLiteral("/../escaped"), documents},
        {"relative", QStringLiteral("Data"), documents},
        {"empty", QString(), documents},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QDir::cleanPath(FileDialogStartFolder(c.wanted)), QDir::cleanPath(c.start));
    }
    EXPECT_TRUE(QDir(product).exists());
    EXPECT_FALSE(QDir(root.filePath(QStringLiteral("usb"))).exists());
    EXPECT_FALSE(QDir(root.filePath(QStringLiteral("escaped"))).exists());
}

}  // namespace
}  // namespace kv::ui
