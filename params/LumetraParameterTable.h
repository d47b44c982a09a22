#pragma once

// One registration of the product's parameter table, in registration order.
// The rows are generated from params/ParameterTable.tsv by
// tablegen/generate_parameter_table.py (edit the table, not the rows).
struct LumetraParameterRow
{
    const char* key;         // four letters
    int type;                // 1 bool, 2 int, 6 double, 10 text
    const char* defaultText; // "true"/"false", a decimal number, or the text itself (UTF-8)
    const char* name;        // English display name
    const char* mode;        // "FMAF", "l4cf" or "l4bw"
    bool saved;
    bool ranged; // whether min and max hold the range of the parameter's slider
    double minimum;
    double maximum;
    bool held; // whether the render reads the value held to the range
};

extern const LumetraParameterRow kLumetraParameterTable[];
extern const int kLumetraParameterCount;
