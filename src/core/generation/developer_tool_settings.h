#pragma once

#include <QString>

class QSettings;

// The fixed folders and addresses of the developer tools, each a preference under its key. A key
// that is not set gives the default named beside it; folders default to places under the user's
// documents folder, never into the program's own.
struct DeveloperToolSettings {
    QString dbConfigFolder;      // receives db_config.txt, the database definition file
    QString restDocumentAddress; // the vendor's Swagger 2.0 document the REST import reads
    QString openApiFolder;       // receives brelix_<module>.json, one OpenAPI document per module
    QString brelixDocsAddress;   // the Brelix documentation site named in those documents
    QString brelixSampleServer;  // the Brelix sample server their "servers" entry names
    QString brelixServerAddress; // the Brelix server the schema comparison asks; empty: the instance's host
    QString sitemapPath;         // the sitemap of the local Brelix web build
    QString ebsImportFolder;     // the EBS table-description files
    QString ebsKeyFolder;        // the EBS primary-key files

    static inline const char *const kDbConfigFolderKey = "DbConfigFolder";
    static inline const char *const kRestDocumentAddressKey = "RestDocumentAddress";
    static inline const char *const kOpenApiFolderKey = "OpenApiOutputFolder";
    static inline const char *const kBrelixDocsAddressKey = "BrelixDocsAddress";
    static inline const char *const kBrelixSampleServerKey = "BrelixSampleServerAddress";
    static inline const char *const kBrelixServerAddressKey = "BrelixServerAddress";
    static inline const char *const kSitemapPathKey = "SitemapPath";
    static inline const char *const kEbsImportFolderKey = "EbsImportFolder";
    static inline const char *const kEbsKeyFolderKey = "EbsKeyFolder";

    static inline const char *const kDefaultRestDocumentAddress =
        "https://eaccountingapi-sandbox.test.vismaonline.com/swagger/docs/v2";
    static inline const char *const kDefaultBrelixDocsAddress = "https://docs.brelix.com";
    static inline const char *const kDefaultBrelixSampleServer = "http://localhost:8080";

    // The settings under their keys in `prefs` (the process's preferences when null).
    [[nodiscard]] static DeveloperToolSettings from(const QSettings *prefs = nullptr);
};
