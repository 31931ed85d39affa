#include "core/biztest/biz_test_records.h"

#include "core/db/record_registry.h"

using namespace config_record;

PONTUM_REGISTER_RECORD(BizTestCase)
PONTUM_REGISTER_RECORD(BizTestHeader)
PONTUM_REGISTER_RECORD(BizTestParam)
PONTUM_REGISTER_RECORD(BizTestValidation)
PONTUM_REGISTER_RECORD(BizTestScenario)

namespace {

// Every field table below lists its columns in alphabetical order, the order the record lists
// them in and writes its row in.

// Header and parameter rows have the same columns.
template <typename R>
std::vector<ConfigField<R>> nameValueFields()
{
    return {
        intField<R>("biz_test_case_id", "bizTestCaseId", &R::bizTestCaseId),
        textField<R>("condition", "condition", &R::condition),
        textField<R>("description", "description", &R::description),
        textField<R>("element_name", "elementName", &R::elementName),
        intField<R>("id", "id", &R::id),
        textField<R>("value", "value", &R::value),
    };
}

const QStringList kNameValueRequired{QStringLiteral("biz_test_case_id"), QStringLiteral("element_name"),
                                     QStringLiteral("value")};

} // namespace

BizTestCase BizTestCase::fromMap(const Value &map) { return build<BizTestCase>(map); }
Value BizTestCase::toMapFromEntity() const { return writeRow(*this, fields()); }

const std::vector<ConfigField<BizTestCase>> &BizTestCase::fields()
{
    using R = BizTestCase;
    static const std::vector<ConfigField<R>> list{
        textField("case_name", "caseName", &R::caseName),
        textField("description", "description", &R::description),
        textField("end_point", "endPoint", &R::endPoint),
        textField("header_accept", "headerAccept", &R::headerAccept),
        textField("icon", "icon", &R::icon),
        intField("id", "id", &R::id),
        intField("instance_id", "instanceId", &R::instanceId),
        textField("path_id", "pathId", &R::pathId),
        textField("post_data_type", "postDataType", &R::postDataType),
        textField("request_body", "requestBody", &R::requestBody),
        textField("request_type", "requestType", &R::requestType),
        textField("resource_path", "resourcePath", &R::resourcePath),
        textField("response_data_type", "responseDataType", &R::responseDataType),
        intField("run_sequence", "runSequence", &R::runSequence),
        textField("server_response", "serverResponse", &R::serverResponse),
    };
    return list;
}

const RecordMetadata &BizTestCase::metadata()
{
    static const RecordMetadata meta = metadataOf<BizTestCase>({QStringLiteral("case_name"), QStringLiteral("request_type")});
    return meta;
}

BizTestHeader BizTestHeader::fromMap(const Value &map) { return build<BizTestHeader>(map); }
Value BizTestHeader::toMapFromEntity() const { return writeRow(*this, fields()); }

const std::vector<ConfigField<BizTestHeader>> &BizTestHeader::fields()
{
    static const std::vector<ConfigField<BizTestHeader>> list = nameValueFields<BizTestHeader>();
    return list;
}

const RecordMetadata &BizTestHeader::metadata()
{
    static const RecordMetadata meta = metadataOf<BizTestHeader>(kNameValueRequired);
    return meta;
}

BizTestParam BizTestParam::fromMap(const Value &map) { return build<BizTestParam>(map); }
Value BizTestParam::toMapFromEntity() const { return writeRow(*this, fields()); }

const std::vector<ConfigField<BizTestParam>> &BizTestParam::fields()
{
    static const std::vector<ConfigField<BizTestParam>> list = nameValueFields<BizTestParam>();
    return list;
}

const RecordMetadata &BizTestParam::metadata()
{
    static const RecordMetadata meta = metadataOf<BizTestParam>(kNameValueRequired);
    return meta;
}

BizTestValidation BizTestValidation::fromMap(const Value &map) { return build<BizTestValidation>(map); }
Value BizTestValidation::toMapFromEntity() const { return writeRow(*this, fields()); }

const std::vector<ConfigField<BizTestValidation>> &BizTestValidation::fields()
{
    using R = BizTestValidation;
    static const std::vector<ConfigField<R>> list{
        intField("biz_test_case_id", "bizTestCaseId", &R::bizTestCaseId),
        textField("condition", "condition", &R::condition),
        textField("description", "description", &R::description),
        textField("element_name", "elementName", &R::elementName),
        textField("expected_value", "expectedValue", &R::expectedValue),
        intField("id", "id", &R::id),
        textField("js_method", "jsMethod", &R::jsMethod),
    };
    return list;
}

const RecordMetadata &BizTestValidation::metadata()
{
    static const RecordMetadata meta =
        metadataOf<BizTestValidation>({QStringLiteral("biz_test_case_id"), QStringLiteral("element_name")});
    return meta;
}

BizTestScenario BizTestScenario::fromMap(const Value &map) { return build<BizTestScenario>(map); }
Value BizTestScenario::toMapFromEntity() const { return writeRow(*this, fields()); }

const std::vector<ConfigField<BizTestScenario>> &BizTestScenario::fields()
{
    using R = BizTestScenario;
    static const std::vector<ConfigField<R>> list{
        textField("description", "description", &R::description),
        intField("id", "id", &R::id),
        textField("label", "label", &R::label),
        textField("name", "name", &R::name),
        intField("run_sequence", "runSequence", &R::runSequence),
    };
    return list;
}

const RecordMetadata &BizTestScenario::metadata()
{
    static const RecordMetadata meta = metadataOf<BizTestScenario>({QStringLiteral("name")});
    return meta;
}

void registerBizTestRecords()
{
    RecordRegistry::ensure<BizTestCase>();
    RecordRegistry::ensure<BizTestHeader>();
    RecordRegistry::ensure<BizTestParam>();
    RecordRegistry::ensure<BizTestValidation>();
    RecordRegistry::ensure<BizTestScenario>();
}
