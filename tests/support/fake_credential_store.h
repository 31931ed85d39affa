#pragma once

#include "core/metadata/secret_box_key_store.h"

#include <QCoroTimer>

#include <chrono>
#include <map>

// A credential store in memory; `answers` false plays a machine without one.
class FakeCredentialStore : public CredentialStore {
public:
    bool answers = true;
    bool missing = false; // a machine without any credential store
    bool keeps = true;
    std::map<QString, QByteArray> entries;
    int writes = 0;
    bool slow = false; // answers a little later, as a real store does

    QCoro::Task<ReadResult> read(QString account) override
    {
        if (slow)
            co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        if (missing)
            co_return ReadResult{Status::Missing, {}, QStringLiteral("no backend")};
        if (!answers)
            co_return ReadResult{Status::Failed, {}, QStringLiteral("no service")};
        const auto it = entries.find(account);
        if (it == entries.end())
            co_return ReadResult{Status::NotFound, {}, {}};
        co_return ReadResult{Status::Found, it->second, {}};
    }
    QCoro::Task<bool> write(QString account, QByteArray data) override
    {
        if (!answers || !keeps)
            co_return false;
        ++writes;
        entries[account] = data;
        co_return true;
    }
    QCoro::Task<bool> remove(QString account) override
    {
        entries.erase(account);
        co_return answers;
    }
};

