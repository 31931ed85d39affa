#include <gtest/gtest.h>

extern "C" {
#include <quickjs.h>
}

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_logged;

JSValue consoleLog(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        const char *text = JS_ToCString(ctx, argv[i]);
        if (text) {
            line += (i ? " " : "") + std::string(text);
            JS_FreeCString(ctx, text);
        }
    }
    g_logged.push_back(line);
    return JS_UNDEFINED;
}

} // namespace

TEST(QuickJsSmoke, EvaluatesScriptAndCallsBackIntoCpp)
{
    g_logged.clear();
    JSRuntime *rt = JS_NewRuntime();
    JSContext *ctx = JS_NewContext(rt);
    JSValue global = JS_GetGlobalObject(ctx);
    JSValue console = JS_NewObject(ctx);
    JS_SetPropertyStr(ctx, console, "log", JS_NewCFunction(ctx, consoleLog, "log", 1));
    JS_SetPropertyStr(ctx, global, "console", console);
    JS_FreeValue(ctx, global);

    const std::string script = "const o = {a: 2, b: 3}; console.log('sum', o.a + o.b); o.a * o.b";
    JSValue result = JS_Eval(ctx, script.c_str(), script.size(), "<smoke>", JS_EVAL_TYPE_GLOBAL);
    ASSERT_FALSE(JS_IsException(result));
    int32_t product = 0;
    JS_ToInt32(ctx, &product, result);
    JS_FreeValue(ctx, result);

    EXPECT_EQ(product, 6);
    ASSERT_EQ(g_logged.size(), 1u);
    EXPECT_EQ(g_logged.front(), "sum 5");

    JS_FreeContext(ctx);
    JS_FreeRuntime(rt);
}
