#include "Engine/Network/NWJSONSerializer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Writer {
    char buffer[256];
    NWJSONSerializer json;
    explicit Writer(u32 uiSize = sizeof buffer) { json.setBuffer(buffer, uiSize); }
    [[nodiscard]] std::string Text() const { return std::string(buffer, json.length()); }
};

} // namespace

TEST(JSONSerializer, WritesAnEventOnOneLine)
{
    Writer w;
    EXPECT_TRUE(w.json.writeBeginObject());
    EXPECT_TRUE(w.json.writeString("version", "comscore1.0"));
    EXPECT_TRUE(w.json.writeBeginObject("metadata"));
    EXPECT_TRUE(w.json.writeUInt32("crates", 3));
    EXPECT_TRUE(w.json.writeEndObject());
    EXPECT_TRUE(w.json.writeBeginArray("event_data_keys"));
    EXPECT_TRUE(w.json.writeString("a\"b"));
    EXPECT_TRUE(w.json.writeInt64(-5, true));
    EXPECT_TRUE(w.json.writeEndArray());
    EXPECT_FALSE(w.json.validate());
    EXPECT_TRUE(w.json.writeEndObject());
    EXPECT_TRUE(w.json.validate());
    EXPECT_EQ(w.Text(), "{\"version\": \"comscore1.0\", \"metadata\": {\"crates\": 3}, "
                        "\"event_data_keys\": [\"a\\\"b\", \"-5\"]}");
    EXPECT_EQ(w.buffer[w.json.length()], '\0');
}

TEST(JSONSerializer, RefusesMisuseAndWritesNothing)
{
    Writer w;
    ASSERT_TRUE(w.json.writeBeginArray());
    EXPECT_FALSE(w.json.writeBoolean("key", true)); // a field outside an object
    EXPECT_FALSE(w.json.writeEndObject());
    EXPECT_EQ(w.Text(), "[");

    Writer root;
    EXPECT_TRUE(root.json.writeUInt32(7));
    EXPECT_FALSE(root.json.writeUInt32(8)); // one value at the root
    EXPECT_EQ(root.Text(), "7");

    // A 33rd object fails and leaves the text; a 33rd array in a full array leaves its separator.
    Writer deep;
    for (u32 i = 0; i < NWJSONSerializer::kMaxDepth; ++i)
        ASSERT_TRUE(deep.json.writeBeginArray());
    const std::string before = deep.Text();
    EXPECT_FALSE(deep.json.writeBeginObject());
    EXPECT_EQ(deep.Text(), before);

    Writer arrays;
    for (u32 i = 0; i < NWJSONSerializer::kMaxDepth; ++i)
        ASSERT_TRUE(arrays.json.writeBeginArray());
    ASSERT_TRUE(arrays.json.writeUInt32(1));
    EXPECT_FALSE(arrays.json.writeBeginArray());
    EXPECT_EQ(arrays.Text(), std::string(32, '[') + "1, ");
}

TEST(JSONSerializer, KeepsRoomForTheZeroByte)
{
    // "[" needs 3 bytes; "[1" fits in 4 with its zero byte only when the "1" needs 2.
    Writer w(4);
    ASSERT_TRUE(w.json.writeBeginArray());
    EXPECT_TRUE(w.json.writeUInt32(1));
    EXPECT_FALSE(w.json.writeEndArray()); // "]" and the zero byte need 2, 1 is left
    EXPECT_EQ(w.Text(), "[1");
    Writer none;
    none.json.setBuffer(nullptr, 0);
    EXPECT_FALSE(none.json.writeBeginObject());
}

TEST(JSONSerializer, EveryContainerItWritesLeavesTheTextJSON)
{
    // A container without a key is a value like any other: into an array after ", ", never into
    // an object or after the root's one value.
    struct Case {
        const char* szName;
        void (*build)(NWJSONSerializer&);
        bool bLastWrites;
        const char* szText;
    };
    const Case cases[] = {
        {"objects in an array",
         [](NWJSONSerializer& j) { j.writeBeginArray(), j.writeBeginObject(), j.writeEndObject(); },
         true, "[{}, {"},
        {"an object after a number",
         [](NWJSONSerializer& j) { j.writeBeginArray(), j.writeInt32(1); }, true, "[1, {"},
        {"an object in an object",
         [](NWJSONSerializer& j) { j.writeBeginObject(), j.writeInt32("a", 1); }, false,
         "{\"a\": 1"},
        {"a second root", [](NWJSONSerializer& j) { j.writeBeginObject(), j.writeEndObject(); },
         false, "{}"},
        {"an object after a root value", [](NWJSONSerializer& j) { j.writeUInt32(7); }, false, "7"},
    };
    for (const Case& c : cases) {
        Writer w;
        c.build(w.json);
        EXPECT_EQ(w.json.writeBeginObject(), c.bLastWrites) << c.szName;
        EXPECT_EQ(w.Text(), c.szText) << c.szName;
    }
    Writer object;
    object.json.writeBeginObject();
    EXPECT_FALSE(object.json.writeBeginArray());
    EXPECT_EQ(object.Text(), "{");
}
