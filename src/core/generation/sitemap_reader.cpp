/*
 * Turns a sitemap file into the list of its page addresses. convert reads the file under a size
 * cap, toParker builds a JSON tree from the XML through the recursive readElement, and locations
 * walks that tree for the loc texts. One forward-only stream reader is shared by the whole
 * recursion, so a level must stop exactly at its own end tag. A failure at any of these stages is
 * thrown as GenerationError, so no partial list is returned.
 */
#include "core/generation/sitemap_reader.h"

#include "core/foundation/regular_file_read.h"
#include "core/generation/descriptor_reading.h"

#include <QDir>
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
    // The second child wraps the first into a list, the third and later ones only append: a, then
    // [a, b], then [a, b, c]. readElement never returns a list, so an array found here can only be
    // one this function made.
    Value &present = object[name];
    if (!present.is_array()) {
        Value list = Value::array();
        list.push_back(std::move(present));
        present = std::move(list);
    }
    present.push_back(std::move(child));
}

// A sitemap is three levels deep; a document nested far deeper is no sitemap, and reading it on
// would exhaust the stack (one call per level).
constexpr int kMaxDepth = 64;
// Sitemaps are limited to 50 MB by the format itself.
constexpr qint64 kMaxSitemapBytes = qint64(64) * 1024 * 1024;

// The element the reader stands on (a StartElement) at `depth`, read to its end.
Value readElement(QXmlStreamReader &reader, int depth)
{
    if (depth > kMaxDepth)
        throw GenerationError(QStringLiteral("The sitemap nests its elements more than %1 deep (line %2); it is not read")
                                  .arg(kMaxDepth)
                                  .arg(reader.lineNumber()));
    Value children = Value::object();
    QString text;
    bool hasChildren = false;
    // Malformed XML also makes atEnd() true, so the levels unwind with whatever they have
    // gathered; toParker then sees the reader's error and throws the partial tree away.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            hasChildren = true;
            const std::string name = reader.name().toString().toStdString();
            addMember(children, name, readElement(reader, depth + 1));
        } else if (reader.isCharacters()) {
            text += reader.text();
        } else if (reader.isEndElement()) {
            // Nested calls consume their own end tags, so this one closes the element this call
            // was made for.
            break;
        }
    }
    // Text beside child elements is dropped, which also discards the indentation between them.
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
            out[name] = readElement(reader, 1);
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
    // An empty urlset was read as null, so it is refused here just like a missing one.
    if (!urlset || !urlset->is_object())
        throw GenerationError(QStringLiteral("The sitemap holds no urlset element with url entries"));
    QStringList out;
    for (const auto &[name, member] : urlset->items()) {
        if (!member.is_array() && !member.is_object())
            throw GenerationError(QStringLiteral("The sitemap's %1 entry holds no loc").arg(QString::fromStdString(name)));
        const Value entries = member.is_array() ? member : Value::array({member});
        for (const Value &entry : entries) {
            const Value *loc = entry.is_object() ? value::find(entry, "loc") : nullptr;
            // An empty loc was read as null and is refused as well; one bad entry fails the whole
            // sitemap.
            if (!loc || !loc->is_string())
                throw GenerationError(QStringLiteral("A %1 entry of the sitemap has no loc text").arg(QString::fromStdString(name)));
            out << value::toQString(*loc);
        }
    }
    return out;
}

QStringList convert(const QString &path, const DeveloperLogSink &log)
{
    QByteArray xml;
    try {
        xml = RegularFileRead::read(path, kMaxSitemapBytes);
    } catch (const std::runtime_error &e) {
        throw GenerationError(QStringLiteral("The sitemap %1").arg(QString::fromUtf8(e.what())));
    }
    const QStringList found = locations(toParker(xml));
    DeveloperLog::write(log, QStringLiteral("decodedData [%1]").arg(found.join(QStringLiteral(", "))));
    return found;
}

} // namespace ParseXml
