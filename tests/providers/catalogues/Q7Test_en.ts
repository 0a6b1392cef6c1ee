<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Q7Test</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>未完成</source>
        <translation type="unfinished">Not done</translation>
    </message>
</context>
<context>
    <name>Q7Test.empty</name>
    <message>
        <source>空白</source>
        <translation>-</translation>
    </message>
</context>
<context>
    <name>Other</name>
    <message>
        <source>别处</source>
        <translation>Elsewhere</translation>
    </message>
</context>
</TS>
