#pragma once

namespace resident::host {

// One member of a record type, for the record's field list.
template <class R, class V>
struct RecordField {
    const char* name;
    V R::*member;
};
template <class R, class V>
RecordField(const char*, V R::*) -> RecordField<R, V>;

// A plain struct a component field can hold (in a list, too) when it names
// its members, as templates write them:
//   static auto RecordFields() { return std::make_tuple(RecordField{"Obj", &Info::Obj}, ...); }
template <class R>
concept RecordType = requires {
    R::RecordFields();
};

}  // namespace resident::host
