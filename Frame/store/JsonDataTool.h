#pragma once
// The save codec: a record as compact JSON text (keys in field order) in the
// preference store. Records list their fields once in a static
//   template <class S, class V> static void Fields(S& self, V&& visit)
// calling visit("Name", self.Name) per field in declaration order; that one list
// serves writing and reading. The codec is instantiated for the game's records in
// JsonDataTool.cpp; a module with a record of its own includes
// Frame/store/JsonRecordCodec.h and instantiates JsonDataTool<ItsRecord> there.
#include <string>

template <class T>
class JsonDataTool {
 public:
  // Stores the record's text under the key; false if the store refused it.
  static bool WriteJson(const std::string& _path, const T& jsonData);
  // The stored record, or the default record when nothing usable is stored.
  // Unparseable text is logged and first copied to key + ".bad" (once), so the
  // player's progress can still be recovered by hand.
  static T ReadJson(const std::string& _path);

  static std::string ToJson(const T& record);
  // Fills `record` from the text; on failure leaves it alone and explains why.
  // Missing fields keep their values; unknown keys and fields of the wrong type
  // are ignored.
  static bool FromJson(const std::string& text, T& record, std::string& error);
};
