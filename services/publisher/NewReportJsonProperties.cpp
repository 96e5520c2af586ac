/*
 * Walks an event's properties with visitors, to clear them or to write them as JSON. VisitAll puts
 * game_name ahead of the list each class supplies, and both encoders run on it: AppendJson passes
 * numbers on as numbers, while ToNewReportJsonProperties turns values into strings and drops the
 * empty ones.
 */
#include "services/publisher/NewReportJsonProperties.h"

#include "engine/core/Json.h"
#include "engine/core/JsonWriter.h"

namespace {
// Never throws: text that is not UTF-8 is written with replacement characters.
std::string Dump(const tt::OrderedJson& j) { return j.dump(-1, ' ', false, tt::OrderedJson::error_handler_t::replace); }
}  // namespace

namespace TavroSDK::NewReport::JsonProperties {

void NewReportJsonPropertiesBase::VisitAll(PropertyVisitor& v) {
  v("game_name", game_name);
  VisitProperties(v);
}

void NewReportJsonPropertiesBase::ClearProperties() {
  struct Clear : PropertyVisitor {
    void operator()(const char*, std::string& s) override { s.clear(); }
    void operator()(const char*, int32_t& i) override { i = 0; }
  } clear;
  // VisitProperties and not VisitAll, which is what keeps game_name.
  VisitProperties(clear);
}

// Adds to what out already holds, so a caller that reuses a buffer clears it first.
void AppendJson(NewReportJsonPropertiesBase& obj, std::string& out) {
  struct Writer : NewReportJsonPropertiesBase::PropertyVisitor {
    explicit Writer(std::string& o) : w(o) {}
    tt::JsonWriter w;
    void operator()(const char* n, std::string& s) override { w.Field(n, s); }
    void operator()(const char* n, int32_t& i) override { w.Field(n, i); }
  } writer(out);
  writer.w.BeginObject();
  obj.VisitAll(writer);
  writer.w.EndObject();
}

std::string ToJson(NewReportJsonPropertiesBase& obj) {
  std::string out;
  AppendJson(obj, out);
  return out;
}

}  // namespace TavroSDK::NewReport::JsonProperties

namespace TavroSDK {

std::string ReportHelper::ToNewReportJsonProperties(NewReport::JsonProperties::NewReportJsonPropertiesBase* obj) {
  if (!obj) return {};
  struct AsText : NewReport::JsonProperties::NewReportJsonPropertiesBase::PropertyVisitor {
    std::string out = "{";
    bool first = true;
    void Add(const char* name, const std::string& text) {
      // An integer is never empty as text, so 0 is kept: game_name "G", an empty mode_name and
      // mode_level 0 give {"game_name":"G","mode_level":"0"}.
      if (text.empty()) return;
      if (!first) out += ",";
      first = false;
      out += Dump(tt::OrderedJson(name)) + ":" + Dump(tt::OrderedJson(text));
    }
    void operator()(const char* n, std::string& s) override { Add(n, s); }
    void operator()(const char* n, int32_t& i) override { Add(n, std::to_string(i)); }
  } text;
  obj->VisitAll(text);
  return text.out + "}";
}

}  // namespace TavroSDK
