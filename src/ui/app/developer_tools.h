#pragma once

// The workers behind the App Actions catalogue's developer tools (re-sequencing, the database
// definition file, the imports, the OpenAPI writer, the schema comparison and the sitemap
// reader), installed under their entries' labels. Each reports through the App Actions holder
// above the pressed button when there is one: its steps while it runs, then its real outcome.
namespace DeveloperTools {

void install();

} // namespace DeveloperTools
