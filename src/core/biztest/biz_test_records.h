#pragma once

#include "core/metadata/config_record_fields.h"

// The stored business tests: a REST request kept as data (the case), its request headers and
// parameters, the checks on its answer, and named run orders. Each record reads its columns under
// the snake_case name or the camelCase key; integers only when numeric.

// One test case: the request to send.
class BizTestCase : public GenericEntity {
public:
    static constexpr const char *kClassName = "BizTestCase";
    static constexpr const char *kTableName = "biz_test_case";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }
    [[nodiscard]] std::optional<QString> entityTableName() const override { return QString::fromLatin1(kTableName); }

    std::optional<qint64> id;
    std::optional<QString> caseName;
    std::optional<QString> description;
    std::optional<QString> endPoint;
    std::optional<QString> headerAccept;
    std::optional<QString> icon;
    std::optional<qint64> instanceId;
    std::optional<QString> pathId; // the menu path under test, kept as text
    std::optional<QString> postDataType;
    std::optional<QString> requestBody;
    std::optional<QString> requestType; // GET, POST, PATCH, PUT or DELETE
    std::optional<QString> resourcePath;
    std::optional<QString> responseDataType;
    std::optional<qint64> runSequence;
    std::optional<QString> serverResponse;

    [[nodiscard]] static BizTestCase fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    static const std::vector<config_record::ConfigField<BizTestCase>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const BizTestCase &, const BizTestCase &) = default;
};

// The columns a request header and a request parameter share.
class BizTestNameValueRecord : public GenericEntity {
public:
    std::optional<qint64> id;
    std::optional<qint64> bizTestCaseId;
    std::optional<QString> condition; // a row added on the test screen starts with "="
    std::optional<QString> description;
    std::optional<QString> elementName;
    std::optional<QString> value;
    friend bool operator==(const BizTestNameValueRecord &, const BizTestNameValueRecord &) = default;
};

// One request header of a case.
class BizTestHeader : public BizTestNameValueRecord {
public:
    static constexpr const char *kClassName = "BizTestHeader";
    static constexpr const char *kTableName = "biz_test_header";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }
    [[nodiscard]] std::optional<QString> entityTableName() const override { return QString::fromLatin1(kTableName); }

    [[nodiscard]] static BizTestHeader fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    static const std::vector<config_record::ConfigField<BizTestHeader>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const BizTestHeader &, const BizTestHeader &) = default;
};

// One request parameter of a case.
class BizTestParam : public BizTestNameValueRecord {
public:
    static constexpr const char *kClassName = "BizTestParam";
    static constexpr const char *kTableName = "biz_test_param";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }
    [[nodiscard]] std::optional<QString> entityTableName() const override { return QString::fromLatin1(kTableName); }

    [[nodiscard]] static BizTestParam fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    static const std::vector<config_record::ConfigField<BizTestParam>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const BizTestParam &, const BizTestParam &) = default;
};

// One check on the answer of a case.
class BizTestValidation : public GenericEntity {
public:
    static constexpr const char *kClassName = "BizTestValidation";
    static constexpr const char *kTableName = "biz_test_validation";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }
    [[nodiscard]] std::optional<QString> entityTableName() const override { return QString::fromLatin1(kTableName); }

    std::optional<qint64> id;
    std::optional<qint64> bizTestCaseId;
    std::optional<QString> condition;
    std::optional<QString> description;
    std::optional<QString> elementName;
    std::optional<QString> expectedValue;
    std::optional<QString> jsMethod; // stored only

    [[nodiscard]] static BizTestValidation fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    static const std::vector<config_record::ConfigField<BizTestValidation>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const BizTestValidation &, const BizTestValidation &) = default;
};

// A named group with a run order; kept as data, nothing runs scenarios.
class BizTestScenario : public GenericEntity {
public:
    static constexpr const char *kClassName = "BizTestScenario";
    static constexpr const char *kTableName = "biz_test_scenario";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }
    [[nodiscard]] std::optional<QString> entityTableName() const override { return QString::fromLatin1(kTableName); }

    std::optional<qint64> id;
    std::optional<QString> description;
    std::optional<QString> label;
    std::optional<QString> name;
    std::optional<qint64> runSequence;

    [[nodiscard]] static BizTestScenario fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    static const std::vector<config_record::ConfigField<BizTestScenario>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const BizTestScenario &, const BizTestScenario &) = default;
};

// Makes the five records known by class name (the core is a static library: a class reached only
// by name would otherwise be dropped by the linker). The app calls this once at start.
void registerBizTestRecords();
