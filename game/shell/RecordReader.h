// RecordReader: reads one designer record (a JSON object) field by field into typed
// values, reporting each bad field as "file: object path: field: message" in a LoadReport.
// A bad or missing field keeps the value it had (the record's default); unknown fields are
// reported once the record is read (Finish). Nothing here throws on bad input.
#pragma once

#include "engine/data/FieldsFwd.h"
#include "engine/data/Json.h"
#include "engine/data/LoadReport.h"
#include "engine/math/Color.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <set>
#include <string>

class RecordReader {
public:
    RecordReader(const nlohmann::json& record, engine::LoadReport& report, std::string file, std::string objectPath)
        : record_(record), report_(report), file_(std::move(file)), path_(std::move(objectPath)) {}

    const std::string& File() const { return file_; }
    const std::string& Path() const { return path_; }
    engine::LoadReport& Report() { return report_; }
    void Error(const std::string& field, const std::string& message) {
        report_.Add(file_, path_, prefix_ + field, message);
    }

    // The field's JSON, or nullptr when absent (marking it as known).
    const nlohmann::json* Find(const std::string& field) {
        known_.insert(field);
        auto it = record_.find(field);
        return it == record_.end() ? nullptr : &*it;
    }

    void Int(const std::string& field, int& out) {
        if (const auto* j = Find(field)) {
            if (!j->is_number_integer() || engine::FitNumber(*j, out) != engine::NumberFit::Fits)
                Error(field, "expected a whole number, got " + Describe(*j));
        }
    }
    void Float(const std::string& field, float& out) {
        if (const auto* j = Find(field)) {
            if (!j->is_number())
                Error(field, "expected a number, got " + Describe(*j));
            else if (engine::FitNumber(*j, out) != engine::NumberFit::Fits)
                Error(field, "expected a number within a float's range, got " + Describe(*j));
        }
    }
    void Bool(const std::string& field, bool& out) {
        if (const auto* j = Find(field)) {
            if (j->is_boolean())
                out = j->get<bool>();
            else
                Error(field, "expected true or false, got " + Describe(*j));
        }
    }
    void String(const std::string& field, std::string& out) {
        if (const auto* j = Find(field)) {
            if (j->is_string())
                out = j->get<std::string>();
            else
                Error(field, "expected a string, got " + Describe(*j));
        }
    }
    // A template by name; whether it exists is checked with the rest of the data (--check-data).
    void Template(const std::string& field, engine::TemplateRef& out) {
        if (const auto* j = Find(field)) {
            if (j->is_null())
                out.name.clear();
            else if (j->is_string())
                out.name = j->get<std::string>();
            else
                Error(field, "expected a template name, got " + Describe(*j));
        }
    }
    // A colour as scene files write it: [r, g, b], [r, g, b, a] in 0..1, "#rrggbb" or "#rrggbbaa".
    void Color(const std::string& field, engine::Color& out);
    // A list of records: `read` gets a reader for each element, its fields prefixed with
    // "field[i].", and the element's position; an element that is not an object is reported.
    void Records(const std::string& field, const std::function<void(RecordReader&, std::size_t)>& read) {
        const auto* j = Find(field);
        if (!j) return;
        if (!j->is_array()) {
            Error(field, "expected a list, got " + Describe(*j));
            return;
        }
        for (std::size_t i = 0; i < j->size(); ++i) {
            const std::string element = field + "[" + std::to_string(i) + "]";
            if (!(*j)[i].is_object()) {
                Error(element, "expected an object, got " + Describe((*j)[i]));
                continue;
            }
            RecordReader inner((*j)[i], report_, file_, path_);
            inner.prefix_ = prefix_ + element + ".";
            read(inner, i);
            inner.Finish();
        }
    }
    // An item's price record {"Coins": n}; a price below 0 is reported.
    void Price(const std::string& field, int& coins) {
        Record(field, [&](RecordReader& l) { l.Int("Coins", coins); });
        if (coins < 0) Error(field + ".Coins", "a price must not be negative");
    }
    // A nested record: `read` gets a reader whose field names are prefixed with "field.".
    void Record(const std::string& field, const std::function<void(RecordReader&)>& read) {
        if (const auto* j = Find(field)) {
            if (!j->is_object()) {
                Error(field, "expected an object, got " + Describe(*j));
                return;
            }
            RecordReader inner(*j, report_, file_, path_);
            inner.prefix_ = prefix_ + field + ".";
            read(inner);
            inner.Finish();
        }
    }

    // Reads the top object of a record file with `read`, then reports its unknown fields; text
    // that is not an object is reported as "expected an object with <what>".
    static void ReadFile(const nlohmann::json& j, engine::LoadReport& report, const std::string& file,
                         const std::string& what, const std::function<void(RecordReader&)>& read) {
        if (!j.is_object()) {
            report.Add(file, "", "", "expected an object with " + what);
            return;
        }
        RecordReader r(j, report, file, "");
        read(r);
        r.Finish();
    }

    void Finish() {
        for (auto it = record_.begin(); it != record_.end(); ++it)
            if (!known_.count(it.key())) report_.Add(file_, path_, prefix_ + it.key(), "unknown field");
    }

    static std::string Describe(const nlohmann::json& j) {
        std::string text = j.dump();
        if (text.size() > 40) text = text.substr(0, 37) + "...";
        return std::string(j.type_name()) + " " + text;
    }

private:
    const nlohmann::json& record_;
    engine::LoadReport& report_;
    std::string file_;
    std::string path_;
    std::string prefix_;
    std::set<std::string> known_;
};
