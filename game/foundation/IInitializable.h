// The initialisation handshake every game component shares: Init() starts the work, which
// may finish frames later; Initialized() turns true once it is done and stays true.
//
// IInitializable<> is the plain handshake; IInitializable<T> takes one argument (panels
// given a builder, parameters or a view model) and reports through inilized(). IInit<T> is
// a one-argument set-up with no completion flag.
#pragma once

template <typename T = void>
class IInitializable {
public:
    virtual ~IInitializable() = default;
    virtual bool inilized() const = 0;
    virtual void Init(T t) = 0;
};

template <>
class IInitializable<void> {
public:
    virtual ~IInitializable() = default;
    virtual bool Initialized() const = 0;
    virtual void Init() = 0;
};

template <typename T>
class IInit {
public:
    virtual ~IInit() = default;
    virtual void Init(T t) = 0;
};
