#pragma once

#include "core/foundation/enum_text.h"

// The closed vocabularies of the system, in declaration order. Stored texts use the short form
// (see enum_text.h); positions are never stored.

// Back ends and applications
PONTUM_ENUM(EntityType, oracleCloud, oracleEBS, oracleCloudSimilar, sapHana, sapHanaCloud, sapHanaCloudSimilar,
            msDynamics, msDynamicsBusiness, serviceNow, salesForce, zanREST, externalREST, quickBooks, local, Others,
            chart, scan, modulePath)
PONTUM_ENUM(ApplicationType, Oracle, SAP, EBS, D365, D365BC, ServiceNow, All, Local, CustomApplication, SalesForce,
            QuickBooks)
PONTUM_ENUM(AuthorizationType, noAuth, basic, OAuth2, OAuth2Local, JWT)
PONTUM_ENUM(OauthClientType, Desktop, Mobile)
PONTUM_ENUM(LoginAction, navigateToDashboard, navigateToAuthLogin, loginSessionExists, loginError, invalidLogin)
PONTUM_ENUM(RequestStatus, scheduled, completed)
PONTUM_ENUM(HrefLinkAction, get, post, delete_, patch, localUpdate, localGet)
PONTUM_ENUM(HrefLinkType, action, child, self)
PONTUM_ENUM(JsCallPoint, beforeGet, afterGet, beforePost, afterPost, beforePatch, afterPatch, beforeDelete,
            afterDelete)
PONTUM_ENUM(EbsPurchasingFetchPathType, RCV_HEADERS_INTERFACE_S, RCV_INTERFACE_GROUPS_S,
            RCV_TRANSACTIONS_INTERFACE_S, PENDING_RECEIVING, PENDING_DELIVERY, PENDING_INSPECTION)
PONTUM_ENUM(FormOverrideTransactionType, operationTransactions, resourceTransactions, materialTransactions,
            pickWaves, EbsWipComponentTransactions, EbsWipFgTransactions, EbsWipOperationTransactions,
            EbsWipResourceTransactions, EbsCycleCount)

// Forms and fields
PONTUM_ENUM(InputType, textField, checkBox, select, button, textWoScan, json, date, dateTime, time, number,
            searchField, switchField, defferedSelect, text)
PONTUM_ENUM(FormViewMode, create, update, readOnly, noFormReadOnly)
PONTUM_ENUM(FormHeaderStatus, loadingFailed, loaded, updated, updateFailed, accessDenied, refreshed,
            validationFailedForSave)
PONTUM_ENUM(FormRefreshStatus, inactive, inProgress, completed, refresh)
PONTUM_ENUM(FormDisplayType, list, table, step, hirearchy, gantt, testCase, unKnown)
PONTUM_ENUM(FormEntityType, single, multiple)
PONTUM_ENUM(FormTabType, child, reference)
PONTUM_ENUM(FormValidationType, none, inventoryTransaction, wipTransaction, salesTransaction, receivingReceipt)
PONTUM_ENUM(FormValidationConditionCode, INV_SERIAL_CONTROL, SAP_SERIAL_CONTROL)
PONTUM_ENUM(FormulaOperation, add, subtract, multiply, divide, none)
PONTUM_ENUM(EntityHierarchyType, parent, child, buttonChild)
PONTUM_ENUM(EntityFormFieldActionValue, readOnly, removeReadOnly, hidden, removeHidden, required, removeRequired,
            notPosted, removeNotPosted, notCopied, removeNotCopied, confirmationRequired,
            removeConfirmationRequired, isPostedOnPatch, removeIsPostedOnPatch, removeIsRequiredInSearch,
            isRequiredInSearch, inTransient)
PONTUM_ENUM(ButtonType, href, normal)
PONTUM_ENUM(ButtonActionType, search, form)

// Search and lists
PONTUM_ENUM(SelectCriteriaType, Equal, NotEqual, StartsWith, EndsWith, Contains, GreaterThan, GreaterThanEqual,
            LessThan, LessThanEqual)
PONTUM_ENUM(SearchResultDisplayType, TABLE, LIST, TILE)
PONTUM_ENUM(ResultDisplayType, TABLE, LIST, TILE)
PONTUM_ENUM(SearchScreenMode, readOnly, edit)
PONTUM_ENUM(MenuAndSearchResultType, MENU, SAVED_QUERY)
PONTUM_ENUM(ZanDataTableType, form, searchResult, popUp)
PONTUM_ENUM(ListDataElementValueType, Phantom, Parent, Leaf)
PONTUM_ENUM(TableColumnType, TEXT, INTEGER)

// Screens and layout
PONTUM_ENUM(ScreenSize, mobile, tablet, desktop, largeDesktop)
PONTUM_ENUM(ScreenMode, liveFeed)
PONTUM_ENUM(ThemeViewMode, basics, normal, web)
PONTUM_ENUM(DataDisplayType, InsideTab)
PONTUM_ENUM(DisplayArea, pageHeaderTop, pageHeaderLeft, pageHeaderRight, pageHeaderBottom, contentTop, contentLeft,
            contentRight, contentBottom, pageFooterTop, pageFooterLeft, pageFooterRight, pageFooterBottom)
PONTUM_ENUM(PrintArea, contentBottomLeft, contentBottomRight)
PONTUM_ENUM(ElementPosition, left, right, top, bottom)
PONTUM_ENUM(MenuElementType, list, box)
PONTUM_ENUM(RoundedBoxDisplayType, simple, withMenu, withOwnCallBack)
PONTUM_ENUM(ModuleGroupType, SCM, FIN, HCM, CRM, SER, MFG, OTH, CONFIG)
PONTUM_ENUM(SubListContainerName, Display, Settings, Interface, Actions, Dynamics365, Server, Local, BusinessSystem,
            OtherActions)
PONTUM_ENUM(CalendarUsageType, week, month)
PONTUM_ENUM(ChartType, Pie, HorizontalBar, VerticalBar, Line, TimeSeries, Scatter, Combo, Doughnut)

// Other
PONTUM_ENUM(UserAction, Yes, No)
PONTUM_ENUM(FilePurpose, Export, ExportConfig, ExportConfigLocal, ExportConfigOracle, ExportConfigSAP,
            ExportConfigEbs, ExportConfigD365, ExportConfigD365BC, ExportConfigServiceNow, WriteLog, SaveFile)
PONTUM_ENUM(StringReplaceType, simple)
