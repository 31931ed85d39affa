/*
 * Runs the administrator's generation actions as coroutines that each hand back one line of text:
 * a summary of what was done, or the path of the written file. Each action passes its work to a
 * generator elsewhere in the core and forwards progress to the caller's sink. The actions share no
 * mutable state. install() must run before MetadataGeneratorServices can hand this service out.
 */
#include "core/generation/metadata_generation_service.h"

#include "core/generation/create_rest_api.h"
#include "core/generation/descriptor_reading.h"
#include "core/generation/developer_tool_settings.h"
#include "core/generation/local_schema_generation.h"
#include "core/generation/shared_key_children.h"
#include "core/foundation/user_text.h"
#include "core/metadata/menu_path_resequencing.h"

namespace {

// What the user is told when an application has no menu paths yet to hang child paths under, and
// what to do first.
QString noPathsToLink(const QString &applicationCode)
{
    if (applicationCode == MetadataGenerationService::kDefaultApplicationCode)
        return QStringLiteral("There are no Oracle EBS menu paths to link child paths to. Install the Oracle EBS "
                              "application first, then run this action again.");
    return QStringLiteral("%1 has no menu paths yet to link child paths to. Run \"Create REST APIs For\" for it "
                          "first, then run this action again.")
        .arg(applicationCode);
}

} // namespace

QCoro::Task<QString> MetadataGenerationService::createRestApis(ZandoroApplication application,
                                                               GenerationProgress::Sink progress)
{
    // Read before the application is moved into the generator below. A missing name falls back to
    // the code, then to an empty text.
    const QString name = application.name.value_or(application.code.value_or(QString()));
    CreateRestApi generator(std::move(application), std::move(progress));
    auto run = generator.createAllMenuPaths();
    // The generator is a local of this coroutine, so it stays alive while the run is suspended.
    const CreateRestApi::Outcome outcome = co_await std::move(run);
    const QString summary = outcome.summary(name);
    co_return summary;
}

QCoro::Task<QString> MetadataGenerationService::createMenuPathsWithParentPathForAll(std::optional<QString> applicationCode,
                                                                                    std::optional<EntityType> kind,
                                                                                    GenerationProgress::Sink progress)
{
    QString code = kDefaultApplicationCode;
    EntityType entityType = EntityType::oracleCloudSimilar;
    // Code and kind are taken only as a pair: a code "X" without a kind still runs for OracleEBS
    // with oracleCloudSimilar.
    if (applicationCode && !applicationCode->isEmpty() && kind) {
        code = *applicationCode;
        entityType = *kind;
    }
    auto run = EbsImport::createMenuPathsWithParentPathForAll(code, entityType, std::move(progress));
    const EbsImport::Outcome outcome = co_await std::move(run);
    // Nothing to derive from is no success: the application has no generated paths yet.
    if (outcome.topLevelPaths == 0)
        throw UserFacingError(noPathsToLink(code));
    // Zero created paths is still a success when top-level paths exist, and reads "0 child paths
    // created for OracleEBS".
    const QString summary = QStringLiteral("%1 child paths created for %2").arg(outcome.created).arg(code);
    co_return summary;
}

QCoro::Task<QString> MetadataGenerationService::resequenceMenuPaths(GenerationProgress::Sink progress)
{
    // Runs to its end without suspending, so the lambda can hold the sink by reference. An empty
    // sink must not be called, hence the check on each step.
    const RefreshMenuPaths::Outcome outcome = RefreshMenuPaths::completeAllActivities(
        [&progress](const QString &step, int done, int total) {
            if (progress)
                progress(GenerationProgress{step, done, total});
        });
    const QString summary = QStringLiteral("%1 menu paths and %2 form fields renumbered").arg(outcome.paths).arg(outcome.fields);
    co_return summary;
}

QCoro::Task<QString> MetadataGenerationService::createDbJsonFile(GenerationProgress::Sink progress)
{
    if (progress)
        progress(GenerationProgress{QStringLiteral("Writing the database definition file")});
    const QString path = LocalSchemaGeneration::createDbJsonFile(DeveloperToolSettings::from().dbConfigFolder);
    co_return path;
}

void MetadataGenerationService::install()
{
    // The static keeps the registered pointer valid after this returns; a repeated call registers
    // the same object.
    static MetadataGenerationService service;
    MetadataGeneratorServices::set(&service);
}
