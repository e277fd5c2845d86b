/*
 * Turns two kinds of record-history reply into parallel vectors. The stream carries no field tags,
 * so the order of the reads is the format.
 */
#include "services/RoomUserRecords.h"

#include "services/RecordStream.h"

DBO_GP_RoomUserSumRecord decodeRoomUserSumRecord(const void* data, int size) {
    RecordStream stream(data, size);
    DBO_GP_RoomUserSumRecord record;
    record.kGameID = stream.i32Vector();
    record.kTime = stream.textVector();
    // If the body breaks off here, the earlier vectors stay filled and kNickName is empty, so
    // sizes can differ.
    record.kScore = stream.i64Vector();
    record.kNickName = stream.textVector();
    return record;
}

DBO_GP_RoomUserSingleRecord decodeRoomUserSingleRecord(const void* data, int size) {
    RecordStream stream(data, size);
    DBO_GP_RoomUserSingleRecord record;
    record.kValue = stream.u16Vector();
    record.kID = stream.i32Vector();
    record.kText1 = stream.textVector();
    record.kText2 = stream.textVector();
    record.kScore = stream.i64Vector();
    record.kNickName = stream.textVector();
    return record;
}
