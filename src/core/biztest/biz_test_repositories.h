#pragma once

#include "core/biztest/biz_test_records.h"
#include "core/metadata/config_record_repository.h"

// The generic table store bound to each business-test record; they add nothing of their own.
using BizTestCaseRepository = ConfigRecordRepository<BizTestCase>;
using BizTestHeaderRepository = ConfigRecordRepository<BizTestHeader>;
using BizTestParamRepository = ConfigRecordRepository<BizTestParam>;
using BizTestValidationRepository = ConfigRecordRepository<BizTestValidation>;
using BizTestScenarioRepository = ConfigRecordRepository<BizTestScenario>;
