/*
 * Defines a small record over the module table that moves between a row and typed fields through
 * the shared record helpers. Reading accepts the key forms those helpers know, while writing
 * always gives snake_case column names. The record reaches the registry when registerForTests is
 * called.
 */
#pragma once

#include "core/db/generic_entity.h"
#include "core/db/record_registry.h"

// A record of the module table written the way the metadata records are, so the repository can
// be tested on its own.
class TestModule : public GenericEntity
{
public:
    static constexpr const char *kClassName = "Module";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }
    [[nodiscard]] std::optional<QString> entityTableName() const override { return QStringLiteral("module"); }

    std::optional<qint64> id;
    std::optional<QString> moduleName;
    std::optional<QString> moduleCode;
    std::optional<QString> moduleType;
    std::optional<QString> path;
    std::optional<qint64> sequence; // not a column: exercises the integer reading rule

    static TestModule fromMap(const Value &map)
    {
        TestModule m;
        m.id = record::readInteger(map, "id");
        m.sequence = record::readInteger(map, "sequence");
        // The helper writes through these pointers into m, and it throws RecordTypeError when a
        // text field holds a number.
        record::readTexts(map, {{"module_name", &m.moduleName},
                                {"module_code", &m.moduleCode},
                                {"module_type", &m.moduleType},
                                {"path", &m.path}});
        return m;
    }

    [[nodiscard]] Value toMapFromEntity() const override
    {
        Value row = Value::object();
        row["id"] = record::idValue(id);
        row["module_name"] = record::optionalValue(moduleName);
        row["module_code"] = record::optionalValue(moduleCode);
        row["module_type"] = record::optionalValue(moduleType);
        row["path"] = record::optionalValue(path);
        return row;
    }

    // Compares sequence as well, which toMapFromEntity leaves out, so a record with a sequence
    // does not equal itself after a round trip through its row.
    friend bool operator==(const TestModule &, const TestModule &) = default;

    // Registers under kClassName, the same text className() returns, so both must change together.
    static void registerForTests() { RecordRegistry::add(QString::fromLatin1(kClassName), RecordRegistry::entryFor<TestModule>()); }
};
