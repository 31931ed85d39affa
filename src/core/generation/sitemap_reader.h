#pragma once

#include "core/foundation/value.h"
#include "core/generation/developer_log.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads the page addresses of a sitemap (a urlset element holding url elements, each with a loc)
// and writes them to the developer log as "decodedData [a, b, ...]". Nothing is stored.
namespace ParseXml {

// The XML as JSON by the Parker convention: element names become members, repeated sibling
// elements a list, attributes are dropped, an element's text becomes its value (an empty element
// null). The root element is the one member of the answer. Throws GenerationError for XML that
// does not parse.
[[nodiscard]] Value toParker(const QByteArray &xml);

// The loc texts of the urlset, in document order. One url element is a list of one (the
// convention gives it as an object). Throws GenerationError when the urlset is no object, a
// member is neither a list nor an object, or an entry has no text loc.
[[nodiscard]] QStringList locations(const Value &parker);

// Reads the sitemap at `path` and logs its addresses; answers them. Throws GenerationError when
// the file cannot be read or is no sitemap.
QStringList convert(const QString &path, const DeveloperLogSink &log = {});

} // namespace ParseXml
