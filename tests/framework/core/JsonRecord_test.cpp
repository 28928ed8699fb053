/*
 * Checks how C++ records turn into JSON text and back through Json::SerializeToString and
 * DeserializeFromString. A record lists its members in a static JsonFields() tuple of keys and
 * member pointers; writing follows that order, and reading fills a default-constructed record, so
 * whatever can't be read keeps its default. Further tests cover enumerations, dictionaries,
 * polymorphic pointers, self-converting records, property trees and date text. Errors that don't
 * throw go to an observer set with SetJsonErrorObserver, which each test that sets it clears
 * again.
 */
#include "framework/core/JsonRecord.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/JsonSerialization.h"

namespace Talvane::Serialization {
namespace {

// The jump to 5 lets the tests tell the enumerator's value from its position: Snow is written as
// 5, not 2.
enum class Weather { Sun = 0, Rain = 1, Snow = 5 };
// The pointer parameter is unnamed and never read. Its type alone picks this overload for Weather,
// so other enumerations can have their own function of the same name.
constexpr auto JsonEnumNames(Weather*) {
  return std::array{std::pair{std::string_view("Sun"), Weather::Sun},
                    std::pair{std::string_view("Rain"), Weather::Rain},
                    std::pair{std::string_view("Snow"), Weather::Snow}};
}

// The defaults matter to the tests: a wheel read without a radius must come out with 0.5.
struct Wheel {
  float radius = 0.5f;
  bool driven = false;
  static constexpr auto JsonFields() {
    return std::make_tuple(Field("radius", &Wheel::radius), Field("driven", &Wheel::driven));
  }
  bool operator==(const Wheel&) const = default;
};

// One member for nearly every kind of value the serializer handles. The defaults differ from
// SampleCar(), so a field that isn't read back shows up as a mismatch.
struct Car {
  std::string name = "default";
  int level = 1;
  std::int64_t cash = 0;
  double mass = 1200.0;
  char grade = 'A';
  Weather weather = Weather::Sun;
  std::vector<Wheel> wheels;
  std::map<std::string, int> upgrades;
  std::map<int, std::string> stageNames;
  std::optional<int> bestLap;
  std::chrono::system_clock::time_point lastPlayed{};
  // Left out of JsonFields() on purpose; it must be neither written nor overwritten by a read.
  int notSerialized = 7;
  static constexpr auto JsonFields() {
    // The key needn't match the member name: level is written as "lvl", while "level" is still
    // accepted when reading older text.
    return std::make_tuple(Field("name", &Car::name), Field("lvl", &Car::level).FormerKey("level"),
                           Field("cash", &Car::cash), Field("mass", &Car::mass),
                           Field("grade", &Car::grade), Field("weather", &Car::weather),
                           Field("wheels", &Car::wheels), Field("upgrades", &Car::upgrades),
                           Field("stageNames", &Car::stageNames), Field("bestLap", &Car::bestLap),
                           Field("lastPlayed", &Car::lastPlayed));
  }
};

Car SampleCar() {
  Car car;
  // Quotes, a line break and U+2028 (the last three bytes) force escaping in the written name.
  car.name = "Bolt \"quick\"\n\xE2\x80\xA8";
  car.level = -3;
  // Too large for 32 bits, so a narrowing on the way would change it.
  car.cash = 9'000'000'000'123;
  car.mass = 1.5;
  car.grade = 'B';
  car.weather = Weather::Snow;
  car.wheels = {{0.25f, true}, {0.3f, false}};
  car.upgrades = {{"power", 4}, {"tyres", 2}};
  // The map sorts its keys as integers, so 2 is written before 10; sorted as text they would swap.
  car.stageNames = {{2, "two"}, {10, "ten"}};
  car.bestLap = 42;
  car.lastPlayed = std::chrono::sys_days{std::chrono::year{2024} / 2 / 29} +
                   std::chrono::hours{23} + std::chrono::minutes{5} + std::chrono::seconds{9};
  car.notSerialized = 99;
  return car;
}

TEST(JsonRecord, WritesFieldsInOrderWithInvariantText) {
  // The char is written as its code, 66 for 'B', and the enumeration as its number. The float 0.3f
  // appears as 0.3, without the extra digits it would show once widened to double. The time has no
  // zone suffix and no fraction.
  EXPECT_EQ(Json::SerializeToString(SampleCar()),
            R"({"name":"Bolt \"quick\"\n\u2028","lvl":-3,"cash":9000000000123,"mass":1.5,)"
            R"("grade":66,"weather":5,"wheels":[{"radius":0.25,"driven":true},)"
            R"({"radius":0.3,"driven":false}],"upgrades":{"power":4,"tyres":2},)"
            R"("stageNames":{"2":"two","10":"ten"},"bestLap":42,)"
            R"("lastPlayed":"2024-02-29T23:05:09"})");
}

TEST(JsonRecord, RoundTripsThroughCompactAndPrettyText) {
  const Car original = SampleCar();
  for (bool pretty : {false, true}) {
    const Car read = Json::DeserializeFromString<Car>(Json::SerializeToString(original, pretty));
    EXPECT_EQ(read.name, original.name);
    EXPECT_EQ(read.level, original.level);
    EXPECT_EQ(read.cash, original.cash);
    EXPECT_EQ(read.mass, original.mass);
    EXPECT_EQ(read.grade, original.grade);
    EXPECT_EQ(read.weather, original.weather);
    // Compared exactly, so 0.3f must come back from the text "0.3" as the very same float.
    EXPECT_EQ(read.wheels, original.wheels);
    EXPECT_EQ(read.upgrades, original.upgrades);
    EXPECT_EQ(read.stageNames, original.stageNames);
    EXPECT_EQ(read.bestLap, original.bestLap);
    EXPECT_EQ(read.lastPlayed, original.lastPlayed);
    EXPECT_EQ(read.notSerialized, 7) << "an unlisted member is never read";
  }
}

TEST(JsonRecord, ReadingKeepsDefaultsAndAcceptsFormerKeysAndTextScalars) {
  // Each member probes one leniency or one refusal: quoted numbers and booleans are converted, and
  // a number is taken for a text member. "oops" isn't a number, so cash stays 0. The key "x" isn't
  // an integer, so that entry is dropped while "3" is kept. The unknown member is skipped with all
  // its nested content.
  const Car read = Json::DeserializeFromString<Car>(
      R"({"level":12,"mass":"2.5","weather":"Rain","name":7,"cash":"oops",)"
      R"("wheels":[{"radius":"0.75","driven":"TRUE"},{"driven":1}],"bestLap":null,)"
      R"("stageNames":{"x":"bad key","3":"three"},"unknown":{"deep":[1,2]}})");
  EXPECT_EQ(read.level, 12) << "former key";
  EXPECT_EQ(read.mass, 2.5) << "quoted number";
  EXPECT_EQ(read.weather, Weather::Rain) << "enumeration by name";
  EXPECT_EQ(read.name, "7") << "a number read as text";
  EXPECT_EQ(read.cash, 0) << "an unreadable value keeps the default";
  ASSERT_EQ(read.wheels.size(), 2u);
  EXPECT_EQ(read.wheels[0], (Wheel{0.75f, true}));
  // The second wheel has no radius, and its number 1 isn't taken for a boolean, so both members
  // keep their defaults.
  EXPECT_EQ(read.wheels[1], (Wheel{0.5f, false}));
  EXPECT_FALSE(read.bestLap.has_value());
  EXPECT_EQ(read.stageNames, (std::map<int, std::string>{{3, "three"}}));
  EXPECT_EQ(read.grade, 'A');
}

TEST(JsonRecord, NumbersOutOfTheFieldRangeKeepTheDefault) {
  // All defaults are 9, a value that no wrapped or truncated input here would give: 256 cut to
  // eight bits is 0, and 1.5 cut to an integer is 1.
  struct Small {
    std::uint8_t u = 9;
    std::int16_t s = 9;
    int i = 9;
    static constexpr auto JsonFields() {
      return std::make_tuple(Field("u", &Small::u), Field("s", &Small::s), Field("i", &Small::i));
    }
  };
  const Small read = Json::DeserializeFromString<Small>(R"({"u":256,"s":-40000,"i":1.5})");
  EXPECT_EQ(read.u, 9);
  EXPECT_EQ(read.s, 9);
  EXPECT_EQ(read.i, 9);
  // The limits themselves fit, and 3.0 is accepted for an int because it has no fractional part.
  const Small fits = Json::DeserializeFromString<Small>(R"({"u":255,"s":-32768,"i":3.0})");
  EXPECT_EQ(fits.u, 255);
  EXPECT_EQ(fits.s, -32768);
  EXPECT_EQ(fits.i, 3);
}

TEST(JsonRecord, InvalidTextRaises) {
  // Broken text throws rather than giving a default record, unlike a single unreadable member,
  // which is passed over.
  EXPECT_THROW(Json::DeserializeFromString<Car>("{\"name\":"), InvalidJsonFormatException);
  EXPECT_THROW(Json::GetPropertyTreeFromJson("[1,2"), InvalidJsonFormatException);
}

struct KeyRecord {
  int id = 0;
  static constexpr auto JsonFields() { return std::make_tuple(Field("id", &KeyRecord::id)); }
  // std::map needs an ordering for its keys; without it a map keyed by this record wouldn't
  // compile.
  bool operator<(const KeyRecord& other) const { return id < other.id; }
};

TEST(JsonRecord, DictionaryKeyedByARecordIsWrittenAsNullWithAnError) {
  struct Holder {
    std::map<KeyRecord, int> byRecord;
    int after = 1;
    static constexpr auto JsonFields() {
      return std::make_tuple(Field("byRecord", &Holder::byRecord), Field("after", &Holder::after));
    }
  };
  std::vector<std::string> errors;
  // The lambda holds a reference to the local errors vector, so the observer must be cleared
  // before the test returns.
  SetJsonErrorObserver([&](const std::string& message) { errors.push_back(message); });
  Holder holder;
  holder.byRecord[KeyRecord{1}] = 2;
  // The failure stays within one member: byRecord becomes null and the fields after it are still
  // written.
  EXPECT_EQ(Json::SerializeToString(holder), R"({"byRecord":null,"after":1})");
  // Cleared ahead of the fatal assertion below, which could otherwise leave the test with the
  // observer pointing at a destroyed vector.
  SetJsonErrorObserver(nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("can't be used as a key in serialized dictionary!"), std::string::npos)
      << errors[0];
  EXPECT_NE(errors[0].find("KeyRecord"), std::string::npos) << errors[0];
}

// Primitive keys, booleans among them, are written as quoted text and read back.
TEST(JsonRecord, DictionaryWithPrimitiveKeysRoundTrips) {
  struct Holder {
    std::map<bool, int> bySwitch;
    std::map<int, std::string> byNumber;
    static constexpr auto JsonFields() {
      return std::make_tuple(Field("bySwitch", &Holder::bySwitch),
                             Field("byNumber", &Holder::byNumber));
    }
  };
  std::vector<std::string> errors;
  SetJsonErrorObserver([&](const std::string& message) { errors.push_back(message); });
  Holder holder;
  holder.bySwitch = {{false, 0}, {true, 5}};
  // A negative key shows that the sign survives the trip through quoted text.
  holder.byNumber = {{-3, "a"}, {12, "b"}};
  const std::string text = Json::SerializeToString(holder);
  EXPECT_EQ(text, R"({"bySwitch":{"false":0,"true":5},"byNumber":{"-3":"a","12":"b"}})");
  const Holder back = Json::DeserializeFromString<Holder>(text);
  // Both directions have run by now, so the empty list checked below covers writing and reading.
  SetJsonErrorObserver(nullptr);
  EXPECT_EQ(back.bySwitch, holder.bySwitch);
  EXPECT_EQ(back.byNumber, holder.byNumber);
  EXPECT_TRUE(errors.empty());
}

struct Shape {
  // The drawing deletes squares and circles through pointers to Shape, which needs a virtual
  // destructor.
  virtual ~Shape() = default;
  virtual double Area() const = 0;
  std::string label;
  static constexpr auto JsonFields() { return std::make_tuple(Field("label", &Shape::label)); }
};
struct Square : Shape {
  double side = 1.0;
  double Area() const override { return side * side; }
  static constexpr auto JsonFields() {
    // The base fields come first, which is why label is written before side. A derived record has
    // to add them itself, since its own JsonFields() hides the base version.
    return std::tuple_cat(Shape::JsonFields(), std::make_tuple(Field("side", &Square::side)));
  }
};
struct Circle : Shape {
  double radius = 1.0;
  // The factor 3.0 keeps the area exact: radius 2.0 gives 12.0, which can be compared without a
  // tolerance.
  double Area() const override { return 3.0 * radius * radius; }
  static constexpr auto JsonFields() {
    return std::tuple_cat(Shape::JsonFields(), std::make_tuple(Field("radius", &Circle::radius)));
  }
};
// Shape is abstract and can't be created from its static type, so each pointer needs the class
// name stored with the object. Both a unique and a shared pointer are covered.
struct Drawing {
  std::vector<std::unique_ptr<Shape>> shapes;
  std::shared_ptr<Shape> highlighted;
  static constexpr auto JsonFields() {
    return std::make_tuple(Field("shapes", &Drawing::shapes),
                           Field("highlighted", &Drawing::highlighted));
  }
};

TEST(JsonRecord, AbstractMembersCarryTheirRunTimeClass) {
  // Registration ties a class name to a concrete type under its base. It comes before any reading,
  // because that is how the name in the text finds the type to create.
  RegisterJsonType<Square, Shape>();
  // The extra name is accepted when reading: the text below names "Old.Circle" and still yields a
  // Circle.
  RegisterJsonType<Circle, Shape>("Old.Circle");
  Drawing drawing;
  auto square = std::make_unique<Square>();
  square->label = "sq";
  square->side = 2.0;
  drawing.shapes.push_back(std::move(square));
  // An empty pointer is written as null and keeps its place in the list, so the number of elements
  // is unchanged.
  drawing.shapes.push_back(nullptr);
  const std::string text = Json::SerializeToString(drawing);
  // The class name goes in front of the object's own fields. TypeName supplies it, so the expected
  // text doesn't depend on how the name is spelled.
  EXPECT_EQ(text, R"({"shapes":[{"core_InstanceType":")" + TypeName<Square>() +
                      R"(","label":"sq","side":2.0},null],"highlighted":null})");

  // The text ends in null}, five characters. Cutting them off and appending a circle object with a
  // new closing brace puts a value into highlighted.
  const Drawing read = Json::DeserializeFromString<Drawing>(
      text.substr(0, text.size() - 5) + R"({"core_InstanceType":"Old.Circle","radius":2.0}})");
  ASSERT_EQ(read.shapes.size(), 2u);
  ASSERT_NE(read.shapes[0], nullptr);
  EXPECT_EQ(read.shapes[0]->Area(), 4.0);
  EXPECT_EQ(read.shapes[0]->label, "sq");
  EXPECT_EQ(read.shapes[1], nullptr);
  ASSERT_NE(read.highlighted, nullptr);
  EXPECT_EQ(read.highlighted->Area(), 12.0);

  // An unknown class name leaves the member empty rather than guessing.
  SetJsonErrorObserver([](const std::string&) {});
  // The name "Nope" was never registered, so there is no type to create. The observer set above
  // swallows the message, and the read returns normally instead of throwing.
  const Drawing unknown =
      Json::DeserializeFromString<Drawing>(R"({"highlighted":{"core_InstanceType":"Nope"}})");
  SetJsonErrorObserver(nullptr);
  EXPECT_EQ(unknown.highlighted, nullptr);
}

// Has no JsonFields(); the two overrides do the whole conversion. Serialize wraps the tag in angle
// brackets, so the text proves that this code ran and not a field-by-field default.
struct Tagged : ICustomJsonSerialization {
  std::string tag;
  JsonValue Serialize() const override { return JsonValue::ObjectOf({{"t", "<" + tag + ">"}}); }
  void Deserialize(const JsonValue& value) override {
    const std::string text = value["t"].AsString();
    // Drops the first and last character, so "<hi>" gives "hi". The size check keeps size() - 2
    // from wrapping around on text shorter than two characters, which gives an empty tag.
    tag = text.size() >= 2 ? text.substr(1, text.size() - 2) : "";
  }
};

TEST(JsonRecord, CustomRecordsConvertThemselves) {
  struct Holder {
    Tagged tagged;
    // The key "x" belongs to the holder's field, while the value under it is whatever Tagged
    // returns.
    static constexpr auto JsonFields() { return std::make_tuple(Field("x", &Holder::tagged)); }
  };
  Holder holder;
  holder.tagged.tag = "hi";
  const std::string text = Json::SerializeToString(holder);
  EXPECT_EQ(text, R"({"x":{"t":"<hi>"}})");
  EXPECT_EQ(Json::DeserializeFromString<Holder>(text).tagged.tag, "hi");
}

TEST(JsonRecord, PropertyTreeRoundTripKeepsQuotingAndArrays) {
  // "a" and "b" hold the same digit, once quoted and once not. The tree has to remember the
  // difference to write the text back unchanged.
  const std::string text = R"({"a":"1","b":1,"c":[true,"x",2.5,null],"d":{"e":{}}})";
  const std::shared_ptr<PropertyTree> tree = Json::GetPropertyTreeFromJson(text);
  ASSERT_NE(tree->GetProperty("a"), nullptr);
  EXPECT_TRUE(tree->GetProperty("a")->IsQuoted());
  EXPECT_FALSE(tree->GetProperty("b")->IsQuoted());
  ASSERT_NE(tree->GetPropertyTree("c"), nullptr);
  EXPECT_TRUE(tree->GetPropertyTree("c")->HasSequentialLayout());
  // Here the slash separates path steps, and array elements are reached by index: c/1 is the
  // second element.
  EXPECT_EQ(tree->GetProperty("c/1", ""), "x");
  EXPECT_EQ(Json::GetJsonFromPropertyTree(*tree), text);

  struct Typed {
    int a = 0;
    std::string b;
    std::vector<std::string> c;
    static constexpr auto JsonFields() {
      return std::make_tuple(Field("a", &Typed::a), Field("b", &Typed::b), Field("c", &Typed::c));
    }
  };
  // Quoting doesn't limit the target type: the quoted "1" fills an int and the bare 1 fills a
  // string.
  const Typed typed = Json::DeserializeFromPropertyTree<Typed>(*tree);
  EXPECT_EQ(typed.a, 1);
  EXPECT_EQ(typed.b, "1");
  // Every element is taken as text, and null becomes an empty string, so the list keeps its four
  // entries.
  EXPECT_EQ(typed.c, (std::vector<std::string>{"true", "x", "2.5", ""}));
}

// Member names are keys as written: a "/" in one is no path, the empty name and "a/" are names
// too, and the tree writes them back unchanged. Nothing reaches the exception policy.
TEST(JsonRecord, PropertyTreeMemberNamesAreLiteralKeys) {
  // "x/y" stands next to an "x" that has children, so treating the slash as a path while loading
  // would mix the two up.
  const std::string text = R"({"x/y":"1","x":{"z":"2"},"":"3","a/":{"/":"4"}})";
  const std::shared_ptr<PropertyTree> tree = Json::GetPropertyTreeFromJson(text);
  ASSERT_EQ(tree->Count(), 4u);
  const char* keys[] = {"x/y", "x", "", "a/"};
  // Entries are compared by position, which also checks that the order of the text is kept.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(tree->Entries()[i].key, keys[i]);
  EXPECT_EQ(tree->Entries()[0].property->Value(), "1");
  // Lookup by path still works beside literal names: x/z steps into "x" and finds its child z.
  EXPECT_EQ(tree->GetProperty("x/z", ""), "2");
  EXPECT_EQ(tree->Entries()[3].tree->Entries()[0].key, "/");
  EXPECT_EQ(Json::GetJsonFromPropertyTree(*tree), text);
  // A repeated member replaces the earlier one where it stood.
  EXPECT_EQ(
      Json::GetJsonFromPropertyTree(*Json::GetPropertyTreeFromJson(R"({"a":1,"b":2,"a":{}})")),
      R"({"a":{},"b":2})");
  // Text that is no JSON is the format error.
  EXPECT_THROW(Json::GetPropertyTreeFromJson(R"({"a/": )"), InvalidJsonFormatException);
}

TEST(JsonRecord, SortableDateTimeParsing) {
  struct Case {
    const char* text;
    bool valid;
  };
  // A trailing Z or a fraction of a second is accepted. Refused are 29 February in 2023, which is
  // no leap year, month 13, hour 24, a date without a time, and a numeric zone offset.
  for (const Case& c : {Case{"2024-02-29T23:05:09", true}, Case{"2024-02-29T23:05:09Z", true},
                        Case{"2024-02-29T23:05:09.123", true}, Case{"2023-02-29T00:00:00", false},
                        Case{"2024-13-01T00:00:00", false}, Case{"2024-01-01T24:00:00", false},
                        Case{"2024-01-01", false}, Case{"2024-01-01T00:00:00+01", false}}) {
    EXPECT_EQ(ParseSortableDateTime(c.text).has_value(), c.valid) << c.text;
  }
  // The fraction is dropped, not rounded: 3.9 seconds are written as 03.
  EXPECT_EQ(FormatSortableDateTime(*ParseSortableDateTime("1999-12-31T01:02:03.9")),
            "1999-12-31T01:02:03");
}

}  // namespace
}  // namespace Talvane::Serialization
