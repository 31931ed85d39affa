#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AppInstance;
class FileUtils;
class FormHeader;
class MenuFormField;
class QObject;

// The dialog that tells the user where a downloaded file went, with a button that opens it.
struct FileSavedNotice {
    QString title = QStringLiteral("File DownLoad");
    QString message;                                  // "File is saved to <path>"
    QString path;
    QString openButton = QStringLiteral("Open");
    QString openedPageTitle = QStringLiteral("Downloaded File");
};

// What a link action shows beyond its answer. The UI implements it; tests fake it.
class LinkActionNotices {
public:
    virtual ~LinkActionNotices() = default;
    // Completes when the dialog is closed.
    virtual QCoro::Task<void> showFileSaved(QObject *context, FileSavedNotice notice) = 0;
};

// What the links and buttons of a form do when pressed: read a link, run a record action, save a
// download, read or change local data. The answer is a map the control turns into a notice, a
// list, a child form or a refreshed tab.
//
// Remote requests go through the connector of the document's own instance, and only to that
// instance's host (or the definition's alternate host): a link elsewhere is not followed.
// Remote failures never throw: the answer is what was built so far, with "error" for a status of
// 400 and above. The local roads and the SAP road let their failures reach the caller.
class HrefLinkActions {
public:
    // files must outlive every call; notices may be null (no dialog is shown).
    explicit HrefLinkActions(FileUtils &files, LinkActionNotices *notices = nullptr);
    // The platform's folders and the installed notices.
    HrefLinkActions();

    // Installs the UI's notices for HrefLinkActions made without arguments (not owned; null
    // uninstalls). Answers the previous one.
    static LinkActionNotices *setDefaultNotices(LinkActionNotices *notices);

    // Absent for an action without answer and for an empty local link; the rows for localGet.
    QCoro::Task<std::optional<Value>> completeHrefLinkAction(QObject *context, QString link,
                                                             std::shared_ptr<AppInstance> appInstance,
                                                             std::shared_ptr<FormHeader> formHeader,
                                                             std::optional<HrefLinkAction> hrefLinkAction = {},
                                                             std::optional<HrefLinkType> hrefLinkType = {});

    // A download: a content type holding "file_download" or an "attachment" disposition.
    [[nodiscard]] static bool checkIfFileData(const QMap<QString, QString> &headers);
    // The file name a Content-Disposition header gives (filename*, then filename), reduced to a
    // base name; absent when there is none or it is unusable ("", ".", "..", control characters).
    [[nodiscard]] static std::optional<QString> downloadFileName(const QString &contentDisposition);
    // Writes the bytes to a new file in the save folder; answers its path. Throws when the file
    // cannot be written.
    QString downLoadFile(const QByteArray &bytes, const QString &fileName);

    // A local link "table/column/value/column/value...": the rows of that table where every column
    // equals its value. Table and columns must exist (DbError otherwise); values are bound.
    // Absent for an empty link; throws std::invalid_argument when the segments do not pair up.
    [[nodiscard]] static std::optional<std::vector<Value>> getLocalData(const QString &link);
    // The local settings a form may change: the Business Central company name and id, taken from
    // the document's "name" and "id". Throws when the value is missing or not text.
    static void updateLocalVariables(const QString &key, const FormHeader &formHeader);

    // Whether lines may be added, copied or updated: a local document always, else unless both
    // posting and patching are switched off; never without a definition.
    [[nodiscard]] static bool checkCreateNewEnabled(bool unused, const FormHeader &formHeader);
    // Gives a line column without input kind one, from its select list and its name.
    static void getFieldTypeForRowListForFormLines(MenuFormField &field, std::shared_ptr<Value> selectList);


private:
    FileUtils *m_files;
    LinkActionNotices *m_notices;
};
