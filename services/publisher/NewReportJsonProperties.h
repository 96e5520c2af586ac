/*
 * Describes report events as classes whose members are the properties, and lets other code walk
 * those members by name without knowing the class. Each class lists its members once in
 * TT_REPORT_PROPERTIES, which generates VisitProperties; clearing and both encoders work through
 * that method. Events with the same properties share a struct and are made by TT_REPORT_EVENT,
 * while the others are written out with TT_REPORT_EVENT_CLASS and TT_REPORT_KEY. A member left out
 * of the list still compiles, but is neither sent nor cleared.
 */
#pragma once
// The events of the property-style reports. Each class is one event: its name is
// the event key, its members the event's properties (names as written, in
// declaration order, after `game_name`). Strings and 32-bit integers only.
#include <cstdint>
#include <string>
#include <string_view>

namespace TavroSDK::NewReport::JsonProperties {

class NewReportJsonProperties {
 public:
  virtual ~NewReportJsonProperties() = default;
  std::string game_name;
  // Every property but `game_name` back to "" or 0.
  virtual void ClearProperties() = 0;
  virtual std::string_view GetEventKey() const = 0;
};

// Builds clearing and the full visit on the one thing a property class must supply,
// VisitProperties. GetEventKey stays abstract here and in the shared property structs, so none of
// these can be created on their own.
class NewReportJsonPropertiesBase : public NewReportJsonProperties {
 public:
  // Sent even while property-style reporting is switched off (tools, develop,
  // element and activity events).
  static constexpr bool kAlwaysSent = false;

  // Receives each property as its name and a reference, so a visitor can read or change it. The
  // overloads take std::string and int32_t lvalues; listing a member of another type, such as
  // int64_t or bool, does not compile.
  struct PropertyVisitor {
    virtual ~PropertyVisitor() = default;
    virtual void operator()(const char* name, std::string& value) = 0;
    virtual void operator()(const char* name, int32_t& value) = 0;
  };
  // The class's own properties, in declaration order.
  virtual void VisitProperties(PropertyVisitor& v) = 0;
  // `game_name`, then the class's properties.
  void VisitAll(PropertyVisitor& v);
  void ClearProperties() override;
};

}  // namespace TavroSDK::NewReport::JsonProperties

// ---- one visit per listed member ----
#define TT_RP_EXPAND(x) x
// For a member mode_name this yields v("mode_name", mode_name); so the C++ name is the JSON key,
// and renaming a member changes what is sent. The semicolon belongs to the macro because the
// visits are placed one after another.
#define TT_RP_VISIT(m) v(#m, m);
// Each numbered macro applies M to its first argument and passes the rest to the next lower one,
// down to this one. With members a, b and c, TT_RP_3 gives M(a) M(b) M(c), which keeps the listed
// order.
#define TT_RP_1(M, a) M(a)
// TT_RP_EXPAND forces one more scan: some preprocessors hand __VA_ARGS__ on as a single argument,
// and without the scan the whole rest would land in a.
#define TT_RP_2(M, a, ...) M(a) TT_RP_EXPAND(TT_RP_1(M, __VA_ARGS__))
#define TT_RP_3(M, a, ...) M(a) TT_RP_EXPAND(TT_RP_2(M, __VA_ARGS__))
#define TT_RP_4(M, a, ...) M(a) TT_RP_EXPAND(TT_RP_3(M, __VA_ARGS__))
#define TT_RP_5(M, a, ...) M(a) TT_RP_EXPAND(TT_RP_4(M, __VA_ARGS__))
#define TT_RP_6(M, a, ...) M(a) TT_RP_EXPAND(TT_RP_5(M, __VA_ARGS__))
#define TT_RP_7(M, a, ...) M(a) TT_RP_EXPAND(TT_RP_6(M, __VA_ARGS__))
#define TT_RP_8(M, a, ...) M(a) TT_RP_EXPAND(TT_RP_7(M, __VA_ARGS__))
#define TT_RP_9(M, a, ...) M(a) TT_RP_EXPAND(TT_RP_8(M, __VA_ARGS__))
#define TT_RP_10(M, a, ...) M(a) TT_RP_EXPAND(TT_RP_9(M, __VA_ARGS__))
#define TT_RP_11(M, a, ...) M(a) TT_RP_EXPAND(TT_RP_10(M, __VA_ARGS__))
#define TT_RP_12(M, a, ...) M(a) TT_RP_EXPAND(TT_RP_11(M, __VA_ARGS__))
#define TT_RP_13(M, a, ...) M(a) TT_RP_EXPAND(TT_RP_12(M, __VA_ARGS__))
#define TT_RP_14(M, a, ...) M(a) TT_RP_EXPAND(TT_RP_13(M, __VA_ARGS__))
#define TT_RP_15(M, a, ...) M(a) TT_RP_EXPAND(TT_RP_14(M, __VA_ARGS__))
#define TT_RP_16(M, a, ...) M(a) TT_RP_EXPAND(TT_RP_15(M, __VA_ARGS__))
// Yields its 17th argument. TT_RP_FOR_EACH puts the members ahead of TT_RP_16 down to TT_RP_1, so
// the names shift by the number of members: with 2 members, TT_RP_16 is at place 3 and TT_RP_2 at
// place 17.
#define TT_RP_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, NAME, ...) NAME
// Takes 1 to 16 members. With 17 the pick would yield the last member instead of a macro name, so
// a longer list needs a TT_RP_17, one more parameter in TT_RP_PICK and one more name here.
#define TT_RP_FOR_EACH(M, ...)                                                                                  \
  TT_RP_EXPAND(TT_RP_PICK(__VA_ARGS__, TT_RP_16, TT_RP_15, TT_RP_14, TT_RP_13, TT_RP_12, TT_RP_11, TT_RP_10, \
                          TT_RP_9, TT_RP_8, TT_RP_7, TT_RP_6, TT_RP_5, TT_RP_4, TT_RP_3, TT_RP_2, TT_RP_1)(M, __VA_ARGS__))

// Lists the class's properties (members declared just before).
#define TT_REPORT_PROPERTIES(...) \
  void VisitProperties(PropertyVisitor& v) override { TT_RP_FOR_EACH(TT_RP_VISIT, __VA_ARGS__) }
// An event whose key is `Name` and whose properties are those of `Properties`.
#define TT_REPORT_EVENT(Name, Properties) \
  class Name final : public Properties {  \
   public:                                \
    std::string_view GetEventKey() const override { return #Name; } \
  };

namespace TavroSDK::NewReport::JsonProperties {

using S = std::string;
using I = int32_t;

// ---- property sets shared by several events ----

struct GameResultProperties : NewReportJsonPropertiesBase {
  // ReportManager fills mode_name and _duration itself when it sends game_fail or game_complete,
  // so values a caller puts there are overwritten.
  S mode_name;
  I mode_level = 0, _duration = 0, mode_level_progress = 0, mode_level_score = 0;
  TT_REPORT_PROPERTIES(mode_name, mode_level, _duration, mode_level_progress, mode_level_score)
};

// Used by guide_start and guide_over. It has no _duration, so SendLevelEvent, which fills that
// member where it exists, leaves the play time out of guide_over.
struct GuideLevelProperties : NewReportJsonPropertiesBase {
  I mode_level = 0;
  S mode_name;
  I guide_levelid = 0;
  TT_REPORT_PROPERTIES(mode_level, mode_name, guide_levelid)
};

// Used by item_get, item_cost and item_use. item_buy has the same members but lists item_name
// first, so it is a class of its own: the order is part of the JSON text.
struct ItemProperties : NewReportJsonPropertiesBase {
  S mode_name, item_name;
  I mode_level = 0;
  TT_REPORT_PROPERTIES(mode_name, item_name, mode_level)
};

struct VideoProperties : NewReportJsonPropertiesBase {
  S mode_name, video_name;
  TT_REPORT_PROPERTIES(mode_name, video_name)
};

// Sixteen members, as many as TT_RP_FOR_EACH can take; a further one needs the macros above
// extended first. Used for the periodic level report and for what happens during a level, such as
// a pause, a revive or quitting.
struct LevelGamingProperties : NewReportJsonPropertiesBase {
  S mode_name;
  I mode_level = 0, _duration = 0;
  S activity_name, activity_mode, activity_param;
  I activity_step_old = 0, mode_difficulty = 0, mode_maxscore = 0, mode_startnum = 0, mode_currentnum = 0,
    mode_maxnum = 0, mode_level_error = 0;
  S mode_level_skin;
  I mode_level_progress = 0, mode_level_score = 0;
  TT_REPORT_PROPERTIES(mode_name, mode_level, _duration, activity_name, activity_mode, activity_param,
                       activity_step_old, mode_difficulty, mode_maxscore, mode_startnum, mode_currentnum, mode_maxnum,
                       mode_level_error, mode_level_skin, mode_level_progress, mode_level_score)
};

struct SkinProperties : NewReportJsonPropertiesBase {
  S skin_name;
  TT_REPORT_PROPERTIES(skin_name)
};

struct DevelopProperties : NewReportJsonPropertiesBase {
  // Hides the base's constant for the events derived from this struct. It is a static member, not
  // a virtual one, so the static type decides: code that reads it through
  // NewReportJsonPropertiesBase gets false.
  static constexpr bool kAlwaysSent = true;
  S develop_type, develop_type2, develop_type3;
  I develop_lv = 0;
  S develop_cost;
  TT_REPORT_PROPERTIES(develop_type, develop_type2, develop_type3, develop_lv, develop_cost)
};

struct ElementProperties : NewReportJsonPropertiesBase {
  static constexpr bool kAlwaysSent = true;
  S ui_name, element_type, element_name, mode_name;
  I mode_level = 0;
  TT_REPORT_PROPERTIES(ui_name, element_type, element_name, mode_name, mode_level)
};

struct ActivityProperties : NewReportJsonPropertiesBase {
  static constexpr bool kAlwaysSent = true;
  S activity_name, activity_mode, activity_param;
  TT_REPORT_PROPERTIES(activity_name, activity_mode, activity_param)
};

// Repeats the members of ActivityProperties and adds activity_step_old, because one
// TT_REPORT_PROPERTIES list has to name all the members to be sent.
struct ActivityStepProperties : NewReportJsonPropertiesBase {
  static constexpr bool kAlwaysSent = true;
  S activity_name, activity_mode, activity_param;
  I activity_step_old = 0;
  TT_REPORT_PROPERTIES(activity_name, activity_mode, activity_param, activity_step_old)
};

struct TaskProperties : NewReportJsonPropertiesBase {
  S task_type, task_name;
  TT_REPORT_PROPERTIES(task_type, task_name)
};

// ---- events with properties of their own ----

#define TT_REPORT_EVENT_CLASS(Name) \
  class Name final : public NewReportJsonPropertiesBase

// The argument repeats the class name by hand; a mismatch would compile and send the other text as
// the key.
#define TT_REPORT_KEY(Name) \
  std::string_view GetEventKey() const override { return #Name; }

TT_REPORT_EVENT_CLASS(game_ui_sort) {
 public:
  S game_sort;
  TT_REPORT_KEY(game_ui_sort)
  TT_REPORT_PROPERTIES(game_sort)
};

// Sending this through NewReportGameStart also marks the level as running; game_fail,
// game_complete and game_pause are refused until then.
TT_REPORT_EVENT_CLASS(game_start) {
 public:
  S mode_name;
  I mode_level = 0;
  TT_REPORT_KEY(game_start)
  TT_REPORT_PROPERTIES(mode_name, mode_level)
};

TT_REPORT_EVENT_CLASS(guide_step) {
 public:
  I mode_level = 0;
  S mode_name;
  I guide_levelid = 0, guide_id = 0;
  TT_REPORT_KEY(guide_step)
  TT_REPORT_PROPERTIES(mode_level, mode_name, guide_levelid, guide_id)
};

TT_REPORT_EVENT_CLASS(guide_complete) {
 public:
  // Text here, although guide_start and guide_step hold guide_levelid as an integer, so the JSON
  // value is a string.
  S guide_levelid;
  I guide_count = 0;
  S mode_name;
  I mode_level = 0;
  TT_REPORT_KEY(guide_complete)
  TT_REPORT_PROPERTIES(guide_levelid, guide_count, mode_name, mode_level)
};

TT_REPORT_EVENT_CLASS(guide_skip) {
 public:
  S guide_id;
  I guide_count = 0;
  S mode_name;
  I mode_level = 0;
  TT_REPORT_KEY(guide_skip)
  TT_REPORT_PROPERTIES(guide_id, guide_count, mode_name, mode_level)
};

TT_REPORT_EVENT_CLASS(item_buy) {
 public:
  S item_name, mode_name;
  I mode_level = 0;
  TT_REPORT_KEY(item_buy)
  TT_REPORT_PROPERTIES(item_name, mode_name, mode_level)
};

TT_REPORT_EVENT_CLASS(video_click) {
 public:
  S video_name, mode_name;
  TT_REPORT_KEY(video_click)
  TT_REPORT_PROPERTIES(video_name, mode_name)
};

TT_REPORT_EVENT_CLASS(start_first) {
 public:
  // The number of distinct games played, the current one included: 1 for the first game.
  I game_total = 0;
  TT_REPORT_KEY(start_first)
  TT_REPORT_PROPERTIES(game_total)
};

TT_REPORT_EVENT_CLASS(start) {
 public:
  // The game started before this one, taken from the cache before the current name replaces it.
  S game_name_last;
  TT_REPORT_KEY(start)
  TT_REPORT_PROPERTIES(game_name_last)
};

TT_REPORT_EVENT_CLASS(gaming) {
 public:
  I _duration = 0;
  TT_REPORT_KEY(gaming)
  TT_REPORT_PROPERTIES(_duration)
};

TT_REPORT_EVENT_CLASS(mode_start) {
 public:
  S mode_name;
  TT_REPORT_KEY(mode_start)
  TT_REPORT_PROPERTIES(mode_name)
};

TT_REPORT_EVENT_CLASS(mode_gaming) {
 public:
  S mode_name;
  I _duration = 0;
  TT_REPORT_KEY(mode_gaming)
  TT_REPORT_PROPERTIES(mode_name, _duration)
};

TT_REPORT_EVENT_CLASS(tools_unlock) {
 public:
  // Declared in the class itself, since the tools events share no property struct; a new tools
  // event has to repeat it to be treated the same way.
  static constexpr bool kAlwaysSent = true;
  S tools_name;
  TT_REPORT_KEY(tools_unlock)
  TT_REPORT_PROPERTIES(tools_name)
};

TT_REPORT_EVENT_CLASS(tools_fail) {
 public:
  static constexpr bool kAlwaysSent = true;
  S tools_name;
  I tools_usetimes = 0;
  S _case, mode_name;
  I mode_level = 0;
  TT_REPORT_KEY(tools_fail)
  TT_REPORT_PROPERTIES(tools_name, tools_usetimes, _case, mode_name, mode_level)
};

TT_REPORT_EVENT_CLASS(tools_use) {
 public:
  static constexpr bool kAlwaysSent = true;
  S tools_name;
  I tools_usetimes = 0;
  S tools_cost, mode_name;
  I mode_level = 0;
  TT_REPORT_KEY(tools_use)
  TT_REPORT_PROPERTIES(tools_name, tools_usetimes, tools_cost, mode_name, mode_level)
};

TT_REPORT_EVENT_CLASS(ui_open) {
 public:
  S ui_name, ui_name_last, mode_name;
  I mode_level = 0;
  TT_REPORT_KEY(ui_open)
  TT_REPORT_PROPERTIES(ui_name, ui_name_last, mode_name, mode_level)
};

TT_REPORT_EVENT_CLASS(ui_close) {
 public:
  S ui_name, mode_name;
  I mode_level = 0;
  TT_REPORT_KEY(ui_close)
  TT_REPORT_PROPERTIES(ui_name, mode_name, mode_level)
};

// Has a new step besides the old one, so it cannot use ActivityStepProperties and repeats both the
// members and the constant.
TT_REPORT_EVENT_CLASS(activity_success) {
 public:
  static constexpr bool kAlwaysSent = true;
  S activity_name, activity_mode, activity_param;
  I activity_step_old = 0, activity_step_new = 0;
  TT_REPORT_KEY(activity_success)
  TT_REPORT_PROPERTIES(activity_name, activity_mode, activity_param, activity_step_old, activity_step_new)
};

TT_REPORT_EVENT_CLASS(Inters) {
 public:
  S Inters_name;
  I Inters_Show = 0;
  S Inters_Err, InterType;
  TT_REPORT_KEY(Inters)
  TT_REPORT_PROPERTIES(Inters_name, Inters_Show, Inters_Err, InterType)
};

// ---- events sharing a property set ----

TT_REPORT_EVENT(game_fail, GameResultProperties)
TT_REPORT_EVENT(game_complete, GameResultProperties)
TT_REPORT_EVENT(guide_start, GuideLevelProperties)
TT_REPORT_EVENT(guide_over, GuideLevelProperties)
TT_REPORT_EVENT(item_get, ItemProperties)
TT_REPORT_EVENT(item_cost, ItemProperties)
TT_REPORT_EVENT(item_use, ItemProperties)
TT_REPORT_EVENT(video_unable, VideoProperties)
TT_REPORT_EVENT(video_noAds, VideoProperties)
TT_REPORT_EVENT(video_show, VideoProperties)
TT_REPORT_EVENT(video_play, VideoProperties)
TT_REPORT_EVENT(video_success, VideoProperties)
TT_REPORT_EVENT(video_fail, VideoProperties)
TT_REPORT_EVENT(level_gaming, LevelGamingProperties)
TT_REPORT_EVENT(game_foreground, LevelGamingProperties)
TT_REPORT_EVENT(game_background, LevelGamingProperties)
TT_REPORT_EVENT(game_pause, LevelGamingProperties)
TT_REPORT_EVENT(game_continue, LevelGamingProperties)
TT_REPORT_EVENT(game_quit, LevelGamingProperties)
TT_REPORT_EVENT(game_progress, LevelGamingProperties)
TT_REPORT_EVENT(game_foul, LevelGamingProperties)
TT_REPORT_EVENT(game_revive, LevelGamingProperties)
TT_REPORT_EVENT(game_skip, LevelGamingProperties)
TT_REPORT_EVENT(skin_unlock, SkinProperties)
TT_REPORT_EVENT(skin_use, SkinProperties)
TT_REPORT_EVENT(develop_trail, DevelopProperties)
TT_REPORT_EVENT(develop_unlock, DevelopProperties)
TT_REPORT_EVENT(develop_use, DevelopProperties)
TT_REPORT_EVENT(develop_levelup, DevelopProperties)
TT_REPORT_EVENT(element_use, ElementProperties)
TT_REPORT_EVENT(element_result, ElementProperties)
TT_REPORT_EVENT(activity_warmup, ActivityProperties)
TT_REPORT_EVENT(activity_unlock, ActivityProperties)
TT_REPORT_EVENT(activity_complete, ActivityProperties)
TT_REPORT_EVENT(activity_start, ActivityStepProperties)
TT_REPORT_EVENT(activity_fail, ActivityStepProperties)
TT_REPORT_EVENT(activity_reset, ActivityStepProperties)
TT_REPORT_EVENT(activity_giveup, ActivityStepProperties)
TT_REPORT_EVENT(activity_reward, ActivityStepProperties)
TT_REPORT_EVENT(task_get, TaskProperties)
TT_REPORT_EVENT(task_complete, TaskProperties)
TT_REPORT_EVENT(task_refresh, TaskProperties)

#undef TT_REPORT_EVENT_CLASS
#undef TT_REPORT_KEY

// ---- encoders ----

// The event's JSON object as the plug-in receives it: `game_name` first, then
// the properties in declaration order, numbers as numbers.
std::string ToJson(NewReportJsonPropertiesBase& obj);
// The same appended to `out`: nothing is allocated once `out` has room.
void AppendJson(NewReportJsonPropertiesBase& obj, std::string& out);

}  // namespace TavroSDK::NewReport::JsonProperties

namespace TavroSDK {

// Not interchangeable with ToJson: a mode_level of 3 is "3" here and 3 there.
struct ReportHelper {
  // A flat JSON object of every property whose value, as text, is not empty; all
  // values as JSON strings (escaped). "" for no object.
  static std::string ToNewReportJsonProperties(NewReport::JsonProperties::NewReportJsonPropertiesBase* obj);
};

}  // namespace TavroSDK
