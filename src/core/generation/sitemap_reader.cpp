#include "core/generation/sitemap_reader.h"

#include "core/generation/descriptor_reading.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace {

// Adds `child` under `name` to `object`: a second child of the same name turns the member into a
// list.
void addMember(Value &object, const std::string &name, Value child)
{
    if (!object.contains(name)) {
        object[name] = std::move(child);
        return;
    }
    Value &present = object[name];
    if (!present.is_array()) {
        Value list = Value::array();
        list.push_back(std::move(present));
        present = std::move(list);
    }
    present.push_back(std::move(child));
}

// The element the reader stands on (a StartElement), read to its end.
Value readElement(QXmlStreamReader &reader)
{
    Value children = Value::object();
    QString text;
    bool hasChildren = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            hasChildren = true;
            const std::string name = reader.name().toString().toStdString();
            addMember(children, name, readElement(reader));
        } else if (reader.isCharacters()) {
            text += reader.text();
        } else if (reader.isEndElement()) {
            break;
        }
    }
    if (hasChildren)
        return children;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Value(nullptr);
    return Value(trimmed.toStdString());
}

} // namespace

namespace ParseXml {

Value toParker(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    Value out = Value::object();
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const std::string name = reader.name().toString().toStdString();
            out[name] = readElement(reader);
        }
    }
    if (reader.hasError())
        throw GenerationError(QStringLiteral("The sitemap is not well-formed XML: %1 (line %2)")
                                  .arg(reader.errorString())
                                  .arg(reader.lineNumber()));
    return out;
}

QStringList locations(const Value &parker)
{
    const Value *urlset = value::find(parker, "urlset");
    if (!urlset || !urlset->is_object())
        throw GenerationError(QStringLiteral("The sitemap holds no urlset element with url entries"));
    QStringList out;
    for (const auto &[name, member] : urlset->items()) {
        if (!member.is_array() && !member.is_object())
            throw GenerationError(QStringLiteral("The sitemap's %1 entry holds no loc").arg(QString::fromStdString(name)));
        const Value entries = member.is_array() ? member : Value::array({member});
        for (const Value &entry : entries) {
            const Value *loc = entry.is_object() ? value::find(entry, "loc") : nullptr;
            if (!loc || !loc->is_string())
                throw GenerationError(QStringLiteral("A %1 entry of the sitemap has no loc text").arg(QString::fromStdString(name)));
            out << value::toQString(*loc);
        }
    }
    return out;
}

QStringList convert(const QString &path, const DeveloperLogSink &log)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw GenerationError(QStringLiteral("The sitemap %1 cannot be read: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    const QStringList found = locations(toParker(file.readAll()));
    DeveloperLog::write(log, QStringLiteral("decodedData [%1]").arg(found.join(QStringLiteral(", "))));
    return found;
}

} // namespace ParseXml
