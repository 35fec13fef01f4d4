// One --set NAME=VALUE request, resolved against the plug-in's parameter
// names. NAME matches a parameter name case-insensitively with surrounding
// spaces ignored (the first parameter of that name wins), or is an index.
// VALUE is a normalised value from 0 to 1. Shared by trellisor-render and
// trellisor-editor-png, which word their own messages from Error::problem().
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class ParameterAssignment {
public:
    enum class Problem {
        MissingEquals,    // no '=' in the request
        EmptyName,        // nothing before the '='
        NotANumber,       // the value is empty, not a number, or not finite
        OutOfRange,       // the value lies outside 0 to 1
        NoParameters,     // the plug-in has no parameters to resolve against
        IndexOutOfRange,  // an index past the last parameter
        UnknownName,      // no parameter of that name
    };

    // A request that cannot be used; what() is the renderer's one-line message.
    class Error : public std::runtime_error {
    public:
        Error(Problem problem, const std::string& message) : std::runtime_error(message), problem_(problem) {}
        Problem problem() const { return problem_; }

    private:
        Problem problem_;
    };

    // Splits "NAME=VALUE" at its last '=' (names may hold '=', numbers never
    // do) and checks the value; throws Error for a missing '=', an empty
    // name, a value that is not a number or lies outside 0 to 1.
    static ParameterAssignment parse(const std::string& request);

    // Finds the parameter index among `names` (the plug-in's names by index);
    // a name that matches wins over the same text read as an index. Throws
    // Error naming the valid names when none matches.
    int32_t resolve(const std::vector<std::string>& names) const;

    const std::string& name() const { return name_; }
    float value() const { return value_; }

    static std::string trimmed(const std::string& text);

private:
    std::string name_;
    float value_ = 0.0f;
};
