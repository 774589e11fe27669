#pragma once
// One DisplayAdmin per logon: the name both shells hold it under, and what a second start
// shows before it ends.
namespace admin {

inline constexpr char kInstanceName[] = "VORLAN_1CTRELMONT1000";
inline constexpr char kAlreadyRunning[] = "Одна копия программы уже запущена!";

}  // namespace admin
