/*
 * Maps action labels to coroutines and decides how each one runs. Two labels call operations of
 * AppActionsCubit through throughHolder, which fails when there is no cubit; the other six wrap a
 * free function in runTool, which works without one too. Those functions share one shape: they
 * take a progress sink, do their work with settings read at the moment of the run where they need
 * any, and return a one-line summary. None of them catches a failure; it travels out through the
 * awaited task.
 */
#include "ui/app/developer_tools.h"

#include "core/admin/action_workers.h"
#include "core/admin/app_actions_cubit.h"
#include "core/generation/developer_tool_settings.h"
#include "core/generation/local_schema_generation.h"
#include "core/generation/open_api_writer.h"
#include "core/generation/rest_document_import.h"
#include "core/generation/shared_key_children.h"
#include "core/generation/schema_comparison.h"
#include "core/generation/sitemap_reader.h"
#include "core/shell/dialog_service.h"

#include <QDir>
#include <QPointer>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// A pattern of the screen's state holder: the holder above the button runs it and shows it.
QCoro::Task<void> throughHolder(QObject *context, QCoro::Task<void> (AppActionsCubit::*operation)())
{
    // The throw below happens inside a coroutine, so it is kept in the returned task and reaches
    // the caller when that task is awaited, not at the call itself.
    QPointer<AppActionsCubit> cubit = AppActionsCubit::of(context);
    if (!cubit)
        throw std::runtime_error("this action runs from the App Actions screen");
    // QPointer has no ->* operator, so the raw pointer is taken for the member call. Nothing
    // suspends between the test above and this use.
    auto run = (cubit.data()->*operation)();
    co_await std::move(run);
}

// A tool that works on its own: shown as the holder's steps and outcome when the button has a
// holder above it (with a progress pop-up while it runs when `popUp` is given), else run plainly
// with its failure passed on.
QCoro::Task<void> runTool(QObject *context, QString updatingMessage, std::optional<QString> popUp,
                          AppActionsCubit::ActionWork work)
{
    // Declared ahead of the work so that the handle lives in the coroutine's frame to the end: it
    // is released once the awaited work has returned or thrown.
    std::unique_ptr<ProgressHandle> progress;
    if (popUp)
        progress = DialogServices::dialogs().showProgressPopUp(context, *popUp);
    // The context is not used after this look-up, which comes before the first co_await: the
    // pressed button may be gone by the time a long tool finishes.
    QPointer<AppActionsCubit> cubit = AppActionsCubit::of(context);
    if (cubit) {
        auto run = cubit->runAction(std::move(updatingMessage), std::move(work));
        co_await std::move(run);
    } else {
        // The empty braces are an empty sink, which is why a tool that calls its sink tests it
        // first. The summary is dropped on this path.
        auto run = work({});
        co_await std::move(run);
    }
}

QCoro::Task<QString> newEntities(GenerationProgress::Sink progress)
{
    auto run = LocalSchemaGeneration::createNewEntityFromTableName(std::move(progress));
    const QString summary = co_await std::move(run);
    co_return summary;
}

QCoro::Task<QString> compareSchemas(GenerationProgress::Sink progress)
{
    // compareDatabase is given no sink, so this step, sent before it starts, is the only progress
    // reported here.
    if (progress)
        progress(GenerationProgress{QStringLiteral("Reading the schema rows")});
    auto run = DbEntity::compareDatabase(DeveloperToolSettings::from().brelixServerAddress);
    const QString summary = co_await std::move(run);
    co_return summary;
}

// The sink is unnamed because no steps are reported. Without a co_await the whole file is read in
// one stretch, and the task is already finished when the caller gets it. Twelve addresses in
// map.xml give "12 page addresses read from map.xml".
QCoro::Task<QString> readSitemap(GenerationProgress::Sink)
{
    const QString path = DeveloperToolSettings::from().sitemapPath;
    const QStringList found = ParseXml::convert(path);
    co_return QStringLiteral("%1 page addresses read from %2").arg(found.size()).arg(path);
}

QCoro::Task<QString> importRestDocument(GenerationProgress::Sink progress)
{
    auto run = VismaEAccountImport::createMenus(DeveloperToolSettings::from().restDocumentAddress, std::move(progress));
    const VismaEAccountImport::Outcome outcome = co_await std::move(run);
    co_return outcome.summary();
}

QCoro::Task<QString> writeRestFiles(GenerationProgress::Sink progress)
{
    const DeveloperToolSettings settings = DeveloperToolSettings::from();
    const NewRestDoc writer({settings.openApiFolder, settings.brelixDocsAddress, settings.brelixSampleServer});
    // The callback borrows the sink by reference; the sink is a parameter of this coroutine and so
    // outlives the writer, which is a local.
    const QStringList files = writer.createFiles([&progress](const QString &module, int done, int total) {
        if (progress)
            progress(GenerationProgress{QStringLiteral("Writing the %1 document").arg(module), done, total});
    });
    co_return QStringLiteral("%1 OpenAPI documents written to %2").arg(files.size()).arg(QDir::toNativeSeparators(settings.openApiFolder));
}

QCoro::Task<QString> importEbsTables(GenerationProgress::Sink progress)
{
    // Kept as a local so that both folder names stay alive in the coroutine's frame while the
    // import is suspended.
    const DeveloperToolSettings settings = DeveloperToolSettings::from();
    auto run = EbsImport::createMenus(settings.ebsImportFolder, settings.ebsKeyFolder, std::move(progress));
    const EbsImport::ImportOutcome outcome = co_await std::move(run);
    co_return outcome.summary();
}

} // namespace

namespace DeveloperTools {

void install()
{
    ActionWorkers::install(QStringLiteral("ReSequence Menu Path"), [](QObject *context, std::any) {
        return throughHolder(context, &AppActionsCubit::updateMenuPath);
    });
    ActionWorkers::install(QStringLiteral("CreateDbJsonFile"), [](QObject *context, std::any) {
        return throughHolder(context, &AppActionsCubit::createDbFile);
    });
    ActionWorkers::install(QStringLiteral("Create New Entity"), [](QObject *context, std::any) {
        return runTool(context, QStringLiteral("Creating menus for the local tables"), std::nullopt, &newEntities);
    });
    // Only this entry and ParseXML ask for a pop-up; the others pass std::nullopt and show their
    // message through the holder alone.
    ActionWorkers::install(QStringLiteral("CompareDatabase"), [](QObject *context, std::any) {
        return runTool(context, QStringLiteral("Comparing databases"), QStringLiteral("Comparing databases"), &compareSchemas);
    });
    ActionWorkers::install(QStringLiteral("REST Doc Import"), [](QObject *context, std::any) {
        return runTool(context, QStringLiteral("Importing the REST document"), std::nullopt, &importRestDocument);
    });
    ActionWorkers::install(QStringLiteral("Create REST Files"), [](QObject *context, std::any) {
        return runTool(context, QStringLiteral("Writing the OpenAPI documents"), std::nullopt, &writeRestFiles);
    });
    ActionWorkers::install(QStringLiteral("Create Ebs Menus"), [](QObject *context, std::any) {
        return runTool(context, QStringLiteral("Importing the EBS table descriptions"), std::nullopt, &importEbsTables);
    });
    ActionWorkers::install(QStringLiteral("ParseXML"), [](QObject *context, std::any) {
        return runTool(context, QStringLiteral("Parsing XML"), QStringLiteral("Parsing XML"), &readSitemap);
    });
}

} // namespace DeveloperTools
