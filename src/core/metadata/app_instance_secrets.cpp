#include "core/metadata/app_instance_secrets.h"

#include "core/db/db_connection.h"
#include "core/foundation/shared_task.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/secret_box.h"
#include "core/metadata/secret_box_key_store.h"

#include <QLoggingCategory>

#include <memory>

Q_LOGGING_CATEGORY(lcInstanceSecrets, "pontum.metadata.instancesecrets")

namespace AppInstanceSecrets {

namespace {

std::unique_ptr<SecretBox> &box()
{
    static std::unique_ptr<SecretBox> instance;
    return instance;
}

const SecretBox &requireBox()
{
    if (!box())
        throw SecretError("instance secrets are locked: the secrets key is not loaded");
    return *box();
}

} // namespace

QCoro::Task<void> loadKey(QString dataFolder, std::shared_ptr<CredentialStore> store)
{
    if (!store)
        store = std::make_shared<KeychainCredentialStore>();
    SecretKeyStore keys(std::move(store), std::move(dataFolder));
    setKey(co_await keys.loadOrCreateKey());
}

namespace {

struct KeyLocation {
    QString dataFolder;
    std::shared_ptr<CredentialStore> store;
};

std::optional<KeyLocation> &location()
{
    static std::optional<KeyLocation> instance;
    return instance;
}

std::optional<QString> &keyProblemText()
{
    static std::optional<QString> text;
    return text;
}

// Two loads could each make a key on first start: a caller that comes while one runs awaits it.
task::SharedLoad<void> &keyLoad()
{
    static task::SharedLoad<void> load;
    return load;
}

QCoro::Task<void> loadAtLocation(KeyLocation where)
{
    try {
        co_await loadKey(std::move(where.dataFolder), std::move(where.store));
        keyProblemText().reset();
    } catch (const std::exception &e) {
        keyProblemText() = QString::fromUtf8(e.what());
        qCWarning(lcInstanceSecrets) << "the instance secrets key could not be loaded:" << e.what();
    }
}

} // namespace

void setKeyLocation(QString dataFolder, std::shared_ptr<CredentialStore> store)
{
    keyProblemText().reset(); // a problem of the old location says nothing about the new one
    if (dataFolder.isEmpty())
        location().reset();
    else
        location() = KeyLocation{std::move(dataFolder), std::move(store)};
}

QCoro::Task<void> ensureKey()
{
    if (hasKey() || !location())
        co_return;
    const KeyLocation where = *location();
    // Named first: g++ 12 destroys a copying lambda inside a co_await expression twice.
    QCoro::Task<void> load = keyLoad().run([where] { return loadAtLocation(where); });
    co_await std::move(load);
}

std::optional<QString> keyProblem() { return keyProblemText(); }

void setKey(const QByteArray &key) { box() = std::make_unique<SecretBox>(key); }

void clearKey() { box().reset(); }

bool hasKey() { return box() != nullptr; }

void protectRow(const QString &table, Value &row)
{
    // SQLite finds a table whatever the letter case of its name, so the check may not care either.
    // Every insert of the app passes here: the name is made once.
    static const QString instanceTable = AppInstance().entityTableName().value_or(QString());
    if (table.compare(instanceTable, Qt::CaseInsensitive) != 0 || !row.is_object())
        return;
    for (const QString &column : AppInstance::secretColumnNames()) {
        const auto it = row.find(column.toStdString());
        // A number (an imported numeric password) is a secret too: it is kept as its text.
        if (it == row.end() || !(it->is_string() || it->is_number()))
            continue;
        const QString text = value::toQString(*it);
        if (text.isEmpty())
            continue;
        // Without a key a stored protected value can only be written back as it is (a row saved
        // again for another column); a clear one is refused below.
        if (!hasKey() && SecretBox::isProtected(text))
            continue;
        // Only a value that opens with the key is already protected: a clear secret that happens
        // to start with the prefix would otherwise be stored in the clear.
        *it = requireBox().protect(text).toStdString();
    }
}

void installRowProtector()
{
    DbConnection::setRowProtector(&protectRow);
    DbConnection::setGuardedColumns({AppInstance().entityTableName().value_or(QString()),
                                     AppInstance::secretColumnNames(), SecretBox::prefix()});
}

std::optional<QString> reveal(const std::optional<QString> &stored)
{
    if (!stored || !SecretBox::isProtected(*stored))
        return stored;
    return requireBox().reveal(*stored);
}

} // namespace AppInstanceSecrets
