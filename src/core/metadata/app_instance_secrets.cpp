#include "core/metadata/app_instance_secrets.h"

#include "core/metadata/app_instance.h"
#include "core/metadata/secret_box.h"
#include "core/metadata/secret_box_key_store.h"

#include <memory>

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

void setKey(const QByteArray &key) { box() = std::make_unique<SecretBox>(key); }

void clearKey() { box().reset(); }

bool hasKey() { return box() != nullptr; }

void protectRow(const QString &table, Value &row)
{
    if (table != AppInstance().entityTableName().value_or(QString()) || !row.is_object())
        return;
    for (const QString &column : AppInstance::secretColumnNames()) {
        const auto it = row.find(column.toStdString());
        if (it == row.end() || !it->is_string())
            continue;
        const QString text = value::toQString(*it);
        if (text.isEmpty() || SecretBox::isProtected(text))
            continue;
        *it = requireBox().protect(text).toStdString();
    }
}

std::optional<QString> reveal(const std::optional<QString> &stored)
{
    if (!stored || !SecretBox::isProtected(*stored))
        return stored;
    return requireBox().reveal(*stored);
}

} // namespace AppInstanceSecrets
