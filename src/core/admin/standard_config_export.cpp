#include "core/admin/standard_config_export.h"

#include "core/admin/config_transfer.h"
#include "core/db/database.h"
#include "core/db/db_connection.h"
#include "core/db/long_write.h"
#include "core/db/row_pages.h"
#include "core/foundation/off_thread.h"
#include "core/login/standard_config_file.h"
#include "core/metadata/menu_path_repository.h"
#include "core/search/result_export.h"

#include <optional>

namespace StandardConfigExport {

namespace {

using StandardConfigFile::Table;

std::optional<std::string> tupleValue(const Value &value)
{
    switch (value.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded:
        return std::nullopt;
    case Value::value_t::string:
        return value.get<std::string>();
    case Value::value_t::boolean:
        return std::string(value.get<bool>() ? "1" : "0");
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float:
        return value::toQString(value).toStdString();
    case Value::value_t::object:
    case Value::value_t::array:
    case Value::value_t::binary:
        return value.dump();
    }
    return std::nullopt;
}

std::string tupleOf(Table table, const Value &row)
{
    const auto &columns = StandardConfigFile::tupleColumns(table);
    std::vector<std::optional<std::string>> values;
    values.reserve(columns.size());
    for (const std::string_view column : columns) {
        const auto found = row.find(std::string(column));
        values.push_back(found == row.end() ? std::nullopt : tupleValue(*found));
    }
    std::string tuple = StandardConfigFile::tupleText(values);
    // A form-field tuple ends with a blank before its parenthesis, as the files always had.
    if (table == Table::MenuFormField)
        tuple.insert(tuple.size() - 1, 1, ' ');
    return tuple;
}

QString applicationCodeOf(const Value &row)
{
    const Value *code = value::find(row, "application_code");
    return code ? value::toQString(*code) : QString();
}

// One application's tuples of one kind, in id order.
struct Group {
    QString applicationCode;
    std::vector<std::string> tuples;
};

// The groups by application code (a path's own, a field's own), in the order of their first row;
// an application code that is "local" in any letter case is left out.
std::vector<Group> grouped(Table table, const std::vector<Value> &rows)
{
    std::vector<Group> groups;
    for (const Value &row : rows) {
        const QString code = applicationCodeOf(row);
        if (code.compare(QLatin1String("local"), Qt::CaseInsensitive) == 0)
            continue;
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Group &g) { return g.applicationCode == code; });
        if (group == groups.end()) {
            groups.push_back({code, {}});
            group = std::prev(groups.end());
        }
        group->tuples.push_back(tupleOf(table, row));
    }
    return groups;
}

QString fileNameOf(Table table, const QString &applicationCode, int number)
{
    const QString kind = table == Table::MenuPath ? QStringLiteral("_") : QStringLiteral("_mff_");
    // The code comes from the database: only letters, digits and "_.-" reach the file name.
    return QStringLiteral("pontum_") + ResultExport::safeNamePart(applicationCode) + kind + QString::number(number) +
           QStringLiteral(".txt");
}

// One file to write: its name and its bytes.
struct EncodedFile {
    QString name;
    QByteArray bytes;
};

// The files of the groups, in order (pure data).
void encodeGroups(Table table, const std::vector<Group> &groups, int limit, std::vector<EncodedFile> &out)
{
    for (const Group &group : groups) {
        size_t next = 0;
        int number = 0;
        for (const int size : fileSizes(int(group.tuples.size()), limit)) {
            StandardConfigFile::Content content;
            std::vector<std::string> tuples(group.tuples.begin() + qsizetype(next), group.tuples.begin() + qsizetype(next + size));
            next += size;
            if (table == Table::MenuPath)
                content.menuPaths = std::move(tuples);
            else
                content.formFields = std::move(tuples);
            out.push_back({fileNameOf(table, group.applicationCode, ++number), StandardConfigFile::encode(content)});
        }
    }
}

// Every file of the rows read, menu paths first (pure data).
std::vector<EncodedFile> encodeAll(const std::vector<Value> &pathRows, const std::vector<Value> &fieldRows, Limits limits)
{
    std::vector<EncodedFile> files;
    encodeGroups(Table::MenuPath, grouped(Table::MenuPath, pathRows), limits.paths, files);
    encodeGroups(Table::MenuFormField, grouped(Table::MenuFormField, fieldRows), limits.fields, files);
    return files;
}

QStringList writeEncoded(const std::vector<EncodedFile> &encoded, ConfigTransfer::ExportFiles &files,
                         const GenerationProgress::Sink &progress)
{
    QStringList written;
    for (const EncodedFile &file : encoded) {
        if (progress)
            progress({QStringLiteral("Writing %1").arg(file.name), 0, 0});
        // The loader reads these names: a second run replaces the first run's files.
        written << files.replace(file.name, file.bytes);
    }
    return written;
}

// Rows read between two looks at the clock.
constexpr int kStandardRowsPerPage = 250;

// The rows the files are made of.
struct StandardRows {
    std::vector<Value> paths;
    std::vector<Value> fields;
};

} // namespace

std::vector<int> fileSizes(int count, int limit)
{
    // The first file holds `limit` tuples and every further one limit + 1: the files the loader
    // ships were cut this way, and their numbering stays the same.
    std::vector<int> sizes;
    int remaining = count;
    bool first = true;
    while (remaining > 0) {
        const int size = std::min(remaining, first ? limit : limit + 1);
        sizes.push_back(size);
        remaining -= size;
        first = false;
    }
    return sizes;
}

QStringList writeAll(Database &db, ConfigTransfer::ExportFiles &files, Limits limits, const GenerationProgress::Sink &progress)
{
    const std::vector<Value> paths = MenuPathRepository::standardPathRows(db);
    const std::vector<Value> fields = MenuPathRepository::standardFieldRows(db);
    return writeEncoded(encodeAll(paths, fields, limits), files, progress);
}

QCoro::Task<QString> exportAll(ConfigTransfer::Options options, GenerationProgress::Sink progress)
{
    QString failure;
    QStringList written;
    try {
        ConfigTransfer::ExportFiles files(options.exportFolder);
        StandardRows rows;
        {
            // Read a page at a time with turns of the event loop in between, while the export holds
            // the database: nothing is written between two pages, so they agree with each other.
            LongWrite hold(QStringLiteral("the configuration export"));
            RowPages pathPages = MenuPathRepository::standardPathPages();
            while (pathPages.readNext(hold.database(), rows.paths, kStandardRowsPerPage)) {
                auto turn = hold.pauseWhenDue();
                co_await std::move(turn);
            }
            {
                auto turn = hold.pauseWhenDue();
                co_await std::move(turn);
            }
            RowPages fieldPages = MenuPathRepository::standardFieldPages();
            while (fieldPages.readNext(hold.database(), rows.fields, kStandardRowsPerPage)) {
                auto turn = hold.pauseWhenDue();
                co_await std::move(turn);
            }
            {
                auto turn = hold.pauseWhenDue();
                co_await std::move(turn);
            }
            hold.commit();
        }
        // Turning the rows into tuples and files is pure data: a worker thread does it while the
        // window answers. Each file is then written under a temporary name and renamed over the old one.
        auto encoding = task::offThread([rows = std::move(rows)] { return encodeAll(rows.paths, rows.fields, Limits{}); });
        const std::vector<EncodedFile> encoded = co_await std::move(encoding);
        written = writeEncoded(encoded, files, progress);
    } catch (const ConfigTransfer::TransferError &e) {
        failure = e.text();
    } catch (const std::exception &e) {
        failure = ConfigTransfer::kFormDataError + QString::fromUtf8(e.what());
    }
    if (failure.isEmpty() && written.isEmpty())
        failure = ConfigTransfer::kFormDataError
            + QStringLiteral("no menu path of an application other than the local one is stored; no file was written");
    if (!failure.isEmpty())
        throw ConfigTransfer::TransferError(failure);
    co_return kPathsExported + QLatin1Char('[') + written.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace StandardConfigExport
